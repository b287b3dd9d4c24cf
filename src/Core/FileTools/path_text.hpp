#pragma once
// Conversions between filesystem paths and the UTF-8 text that the rest of the system holds.
#include <filesystem>
#include <string>
#include <string_view>

namespace core::filetools {

/// The path as UTF-8 text, separators as they are.
std::string path_to_utf8(const std::filesystem::path& path);

/// The path named by UTF-8 `text`.
std::filesystem::path utf8_to_path(std::string_view text);

/// The path as users see it: UTF-8 text with the platform's own separators
/// (backslashes on Windows).
std::string native_text(const std::filesystem::path& path);

/// Python-style quoting of `text` for debug forms: single quotes unless the text holds a single
/// quote and no double quote; backslashes, the quote and control characters escaped.
std::string quote_repr(std::string_view text);

}  // namespace core::filetools
