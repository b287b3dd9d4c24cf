#pragma once
// The installer's names: program, resource directories, files it writes and names.
#include <filesystem>

namespace install_kelomanager {

inline constexpr const char* PROG_NAME = "install-kelomanager";
/// The resource directory beside the program in a development build (the source-tree layout).
inline constexpr const char* BIN_DIR_NAME = "bin";
/// The subdirectory of the resource directory that holds everything to install.
inline constexpr const char* KELOMANAGER_BINARIES_SUBDIR_NAME = "_velkor";
/// Written into the destination: the installed version.
inline constexpr const char* VERSION_FILE_NAME = "KELO_version.txt";
/// The manager's logging configuration, in the source directory; the installer logs with it.
inline constexpr const char* LOGGING_CONFIG_FILE_NAME = "kelomanager-logging.yaml";

/// The destination when none is given: c:\Dare\Ostrel\updates on Windows,
/// /opt/Dare/Ostrel/updates on POSIX systems.
std::filesystem::path default_dest_dir();

/// The update script that the final message names: "KELO_update.cmd" on Windows,
/// "KELO_update.sh" on POSIX systems (where the installer carries both).
const char* update_script_name();

}  // namespace install_kelomanager
