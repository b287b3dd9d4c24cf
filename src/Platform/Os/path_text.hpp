#pragma once
// The one conversion between filesystem paths and the UTF-8 text that the rest of the system
// holds. path::string() gives the native narrow text, which on Windows is the ANSI code page
// and loses every character outside it: text that a user reads, a log keeps or a library takes
// as UTF-8 is made here.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::os {

/// The path as UTF-8 text, separators as they are.
std::string path_to_utf8(const std::filesystem::path& path);

/// The path named by UTF-8 `text`.
std::filesystem::path utf8_to_path(std::string_view text);

/// The path as users see it: UTF-8 text with the platform's own separators (backslashes on
/// Windows).
std::string native_text(const std::filesystem::path& path);

}  // namespace platform::os
