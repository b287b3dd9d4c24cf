#pragma once
// How much room text takes on a terminal line: one column a code point (an ill-formed UTF-8
// sequence shows as one U+FFFD), escape sequences none.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

/// The columns `text` takes: its code points outside ANSI escape sequences (an incomplete
/// sequence at the end takes none, an ESC that starts no sequence one).
std::size_t display_width(std::string_view text);

/// `text` with each tab replaced by the spaces up to the next multiple of `tab_size` columns;
/// columns are code points, counted from the start of each line.
std::string expand_tabs(std::string_view text, std::size_t tab_size);

}  // namespace platform::text
