/*
 * Measures terminal columns by counting code points between escape sequences; escape sequences
 * recognised by scan_ansi_sequence add nothing. Tabs are expanded by tracking the code-point
 * column since the last line feed. Both walk the text with the UTF-8 helpers, so an ill-formed
 * sequence counts as one column.
 */
#include "Platform/Text/display_width.hpp"

#include "Platform/Text/ansi_sequence.hpp"
#include "Platform/Text/utf8.hpp"

namespace platform::text {

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Each ESC goes to scan_ansi_sequence. An ESC that starts no sequence counts one column,
        // because the terminal shows it.
        const std::size_t esc = text.find(ESC, i);
        width += count_code_points(text.substr(i, esc == std::string_view::npos ? std::string_view::npos : esc - i));
        if (esc == std::string_view::npos) break;
        const AnsiSequence sequence = scan_ansi_sequence(text.substr(esc));
        if (sequence.scan == AnsiScan::NotASequence) ++width;
        i = esc + sequence.length;
    }
    return width;
}

std::string expand_tabs(std::string_view text, std::size_t tab_size) {
    std::string out;
    out.reserve(text.size());
    std::size_t column = 0;
    for_each_utf8_step(text, [&](const Utf8Step& step, std::size_t offset) {
        if (step.code_point == '\t') {
            // Example with a tab size of 4: at column 3 the tab adds one space, and at column 4 it
            // adds four spaces.
            const std::size_t spaces = tab_size - column % tab_size;
            out.append(spaces, ' ');
            column += spaces;
            return;
        }
        out.append(text.substr(offset, step.length));
        // Only a line feed resets the column; every other code point, even an ill-formed one,
        // advances it by one.
        column = step.code_point == '\n' ? 0 : column + 1;
    });
    return out;
}

}  // namespace platform::text
