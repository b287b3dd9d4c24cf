#pragma once
// The framework's names for the conversions between paths and UTF-8 text (made by the OS
// module), and the quoting of text in debug forms.
#include <string>
#include <string_view>

#include "Platform/Os/path_text.hpp"

namespace core::filetools {

using platform::os::native_text;
using platform::os::path_to_utf8;
using platform::os::utf8_to_path;

/// Python-style quoting of `text` for debug forms: single quotes unless the text holds a single
/// quote and no double quote; backslashes, the quote and control characters escaped.
std::string quote_repr(std::string_view text);

}  // namespace core::filetools
