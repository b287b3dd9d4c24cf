#pragma once
// Indenting text, and normalising help texts written indented inside source code.
#include <string>
#include <string_view>

namespace core::texttools {

/// Puts `prefix` in front of every line that holds a character other than whitespace; empty
/// and whitespace-only lines stay unchanged, and every line keeps its line end. Lines end at
/// "\n", "\r\n", "\r", "\v", "\f", 0x1C-0x1E, U+0085, U+2028 and U+2029.
std::string indent(std::string_view text, std::string_view prefix);

/// Normalises a text written indented inside source code: (1) in each line the leading run of
/// complete groups of four spaces becomes as many copies of `indentation`; (2) lines of only
/// spaces and tabs become empty, then the longest common run of spaces and tabs that begins
/// every non-empty line is cut; (3) trailing whitespace goes from every line; (4) line feeds at
/// the start and end of the whole text go.
std::string normal_code(std::string_view text, std::string_view indentation = "    ");

}  // namespace core::texttools
