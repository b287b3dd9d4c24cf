#pragma once
// The running program as its command line names it, and the application name taken from it.
#include <filesystem>
#include <string>
#include <vector>

namespace core::app {

/// Records the process's command-line arguments (UTF-8); `main` calls it before anything else.
/// A later call replaces them, but `exe_filename` keeps the path it took first.
void set_program_arguments(int argc, const char* const* argv);

/// The recorded arguments, the program's own name first; empty when none were recorded.
std::vector<std::string> program_arguments();

/// The path of the running program as the first command-line argument gives it (it may be
/// relative or a bare name found through PATH). Taken on the first call and kept for the
/// process; the first call logs "Executable filename: %s" at debug level. When no arguments
/// were recorded, the operating system's path of the executable stands in.
std::filesystem::path exe_filename();

/// The application name: the file name of `exe_filename()` without its last extension
/// («C:\x\kelomanager.exe» gives «kelomanager», «a.b.exe» gives «a.b»). Computed on the first
/// call and kept; the first call logs "Application name taken from main executable name: %s",
/// so callers ask for it only where no name was given.
std::string default_app_name();

/// The application name of the executable `exe`: its file name without the last extension.
std::string app_name_of(const std::filesystem::path& exe);

namespace detail {
/// Forgets the recorded arguments and the kept answers; for tests.
void reset_program_location();
}  // namespace detail

}  // namespace core::app
