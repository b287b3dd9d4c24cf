#pragma once
// The command line as UTF-8 text, whatever the platform's own encoding of it.
#include <string>
#include <vector>

namespace core::cmdline {

/// The arguments after the program name, as UTF-8. On POSIX they are `argv` as given; on
/// Windows they come from the wide command line, since `argv` holds them in the ANSI code page,
/// which cannot spell every file name.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace core::cmdline
