#pragma once
// Removal of terminal control sequences: OSC 8 hyperlinks and ANSI escape sequences.
#include <string>
#include <string_view>

namespace core::texttools {

/// Replaces every OSC 8 hyperlink by its link text. A hyperlink is ESC "]8;" params ";" target
/// ST text ESC "]8;" params ";" ST, where ST is BEL or ESC "\", every part is as short as
/// possible and none holds a line feed; the first match is the leftmost, and the search goes on
/// after it.
std::string strip_osc(std::string_view text);

/// Removes every ANSI escape sequence: ESC plus one character in 0x40-0x5A or 0x5C-0x5F, or
/// ESC "[" parameters (0x30-0x3F)* intermediates (0x20-0x2F)* and one final byte (0x40-0x7E).
/// Hyperlinks are not treated specially (their ESC "]" and ESC "\" pairs go, the rest stays).
std::string strip_ansi_sequences(std::string_view text);

/// `strip_osc`, then `strip_ansi_sequences`: hyperlinks become their text alone, and no SGR or
/// other ANSI sequence is left.
std::string strip_ansi(std::string_view text);

}  // namespace core::texttools
