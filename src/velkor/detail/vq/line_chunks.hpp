#pragma once
// Cutting text into line chunks: the unit that echo styles, indents and writes.
#include <string>
#include <string_view>
#include <vector>

namespace vq {

/// Cuts `text` after every line boundary; each chunk keeps its boundary and a last piece
/// without one is a chunk too. Boundaries: LF, CR, CR LF (one boundary), VT, FF, 0x1C, 0x1D,
/// 0x1E, NEL (U+0085), LINE SEPARATOR (U+2028), PARAGRAPH SEPARATOR (U+2029). Empty text
/// gives no chunks. The views point into `text`.
std::vector<std::string_view> split_line_chunks(std::string_view text);

/// Replaces each tab of the chunk's body by 1 to 4 spaces so that the next character stands at
/// the next multiple of 4 (columns counted in characters from the chunk's start). The trailing
/// whitespace of the chunk (spaces, tabs, boundaries, any Unicode whitespace) is kept unchanged.
std::string expand_tabs(std::string_view chunk);

/// A chunk may hold a line feed only as its last character; anything else is a programming
/// error and throws std::logic_error.
void check_line_chunk(std::string_view chunk);

}  // namespace vq
