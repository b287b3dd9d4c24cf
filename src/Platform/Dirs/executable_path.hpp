#pragma once
// Where the running executable lies, as the operating system knows it.
#include <filesystem>
#include <optional>

namespace platform::dirs {

/// The absolute path of the running executable file with symbolic links resolved, however
/// the program was started (through PATH, a link, a relative name); nullopt when the system
/// cannot tell.
std::optional<std::filesystem::path> running_executable_path();

}  // namespace platform::dirs
