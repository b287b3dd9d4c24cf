#pragma once
// What a file that is not a regular file is, in words.
#include <filesystem>
#include <string>

namespace platform::os {

/// The kind of file as a message names it: "a directory", "a FIFO", "a socket", "a block
/// device", "a character device", "a symbolic link", "a regular file", else "a special file".
std::string file_type_text(std::filesystem::file_type type);

}  // namespace platform::os
