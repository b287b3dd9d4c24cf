/*
 * Classifies code points as whitespace and finds whitespace and line breaks in UTF-8 text through
 * next_utf8_step, treating an ill-formed sequence as neither.
 */
#include "Platform/Text/whitespace.hpp"

#include "Platform/Text/utf8.hpp"

namespace platform::text {

bool is_whitespace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// offset must be below text.size(), since next_utf8_step needs a non-empty view.
std::size_t whitespace_length(std::string_view text, std::size_t offset) {
    const Utf8Step step = next_utf8_step(text.substr(offset));
    return step.valid() && is_whitespace(step.code_point) ? step.length : 0;
}

std::string_view without_trailing_whitespace(std::string_view text) {
    std::size_t end = 0;
    // end moves past each step that is not whitespace, ill-formed steps included, so only the run
    // after the last such step is cut: for a, C2, space it keeps 2 bytes.
    for_each_utf8_step(text, [&](const Utf8Step& step, std::size_t offset) {
        if (!step.valid() || !is_whitespace(step.code_point)) end = offset + step.length;
    });
    return text.substr(0, end);
}

std::size_t line_break_length(std::string_view text, std::size_t offset) {
    const Utf8Step step = next_utf8_step(text.substr(offset));
    if (!step.valid()) return 0;
    switch (step.code_point) {
        // CR LF counts as one 2-byte break; the raw next byte can be compared because LF is a
        // single byte.
        case '\r': return offset + 1 < text.size() && text[offset + 1] == '\n' ? 2 : 1;
        case '\n':
        case 0x0B:
        case 0x0C:
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x85:
        case 0x2028:
        case 0x2029: return step.length;
        default: return 0;
    }
}

}  // namespace platform::text
