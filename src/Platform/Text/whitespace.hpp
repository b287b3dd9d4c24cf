#pragma once
// The whitespace and line breaks of text tools that split, strip and indent lines: the ASCII
// blanks and separators and the Unicode spaces and line and paragraph separators.
#include <cstddef>
#include <string_view>

namespace platform::text {

/// U+0009-000D, U+001C-0020, U+0085, U+00A0, U+1680, U+2000-200A, U+2028, U+2029, U+202F,
/// U+205F and U+3000.
bool is_whitespace(char32_t code_point);

/// The length in bytes of the whitespace character at `offset` of `text`, 0 when there is none.
std::size_t whitespace_length(std::string_view text, std::size_t offset);

/// `text` without the whitespace at its end.
std::string_view without_trailing_whitespace(std::string_view text);

/// The length in bytes of the line break at `offset` of `text`, 0 when there is none: CR LF,
/// CR, LF, VT, FF, U+001C-001E, NEL (U+0085), LINE SEPARATOR and PARAGRAPH SEPARATOR.
std::size_t line_break_length(std::string_view text, std::size_t offset);

}  // namespace platform::text
