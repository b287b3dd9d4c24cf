#include "velkor/detail/vq/line_chunks.hpp"

#include <stdexcept>

#include "Platform/Text/display_width.hpp"
#include "Platform/Text/utf8.hpp"

namespace vq {
namespace {

// Length of the line boundary that starts at `i`, or 0 when none does there.
std::size_t boundary_length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
        case '\r': return (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        case '\n':
        case 0x0B:
        case 0x0C:
        case 0x1C:
        case 0x1D:
        case 0x1E: return 1;
        case 0xC2:  // NEL
            return (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) ? 2 : 0;
        case 0xE2:  // LINE SEPARATOR, PARAGRAPH SEPARATOR
            if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
                const auto third = static_cast<unsigned char>(text[i + 2]);
                if (third == 0xA8 || third == 0xA9) return 3;
            }
            return 0;
        default: return 0;
    }
}

// The same characters as the whitespace test of the text type the tools were first written
// against: ASCII blanks and boundaries plus the Unicode separators.
bool is_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

std::vector<std::string_view> split_line_chunks(std::string_view text) {
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = boundary_length(text, i);
        if (len == 0) {
            ++i;
            continue;
        }
        i += len;
        chunks.push_back(text.substr(start, i - start));
        start = i;
    }
    if (start < text.size()) chunks.push_back(text.substr(start));
    return chunks;
}

std::string expand_tabs(std::string_view chunk) {
    // Trailing whitespace (the line boundary among it) stays as it is.
    std::size_t body_end = 0;
    platform::text::for_each_utf8_step(chunk, [&](const platform::text::Utf8Step& step, std::size_t offset) {
        if (!step.valid() || !is_space(step.code_point)) body_end = offset + step.length;
    });
    const std::string_view body = chunk.substr(0, body_end);
    if (body.find('\t') == std::string_view::npos) return std::string(chunk);
    constexpr std::size_t TAB_SIZE = 4;
    return platform::text::expand_tabs(body, TAB_SIZE).append(chunk.substr(body_end));
}

void check_line_chunk(std::string_view chunk) {
    const auto lf = chunk.find('\n');
    if (lf != std::string_view::npos && lf + 1 != chunk.size()) {
        throw std::logic_error("line chunk holds a line feed before its end");
    }
}

}  // namespace vq
