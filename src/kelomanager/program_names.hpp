#pragma once
// The manager's names: program, environment prefix, resource directories.

namespace kelomanager {

inline constexpr const char* PROG_NAME = "kelomanager";
inline constexpr const char* SCREAMING_CASE_PROG_NAME = "KELOMANAGER";
inline constexpr const char* BIN_DIR_NAME = ".kelomanager";
inline constexpr const char* OSTREL_BINARIES_SUBDIR_NAME = "_velkor";

}  // namespace kelomanager
