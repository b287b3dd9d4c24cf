/*
 * Cuts text into line chunks at each boundary found by the platform text library. It expands body
 * tabs to four-column stops and checks that a line feed can only end a chunk.
 */
#include "velkor/detail/vq/line_chunks.hpp"

#include <stdexcept>

#include "Platform/Text/display_width.hpp"
#include "Platform/Text/whitespace.hpp"

namespace vq {

std::vector<std::string_view> split_line_chunks(std::string_view text) {
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // A length of 0 means no boundary starts at i. A CR LF pair comes back as a single
        // boundary of two bytes.
        const std::size_t len = platform::text::line_break_length(text, i);
        if (len == 0) {
            ++i;
            continue;
        }
        i += len;
        chunks.push_back(text.substr(start, i - start));
        start = i;
    }
    // Text after the last boundary becomes a final chunk without one.
    if (start < text.size()) chunks.push_back(text.substr(start));
    return chunks;
}

std::string expand_tabs(std::string_view chunk) {
    // Trailing whitespace (the line boundary among it) stays as it is.
    const std::string_view body = platform::text::without_trailing_whitespace(chunk);
    // Without a tab in the body, the chunk is returned unchanged, trailing whitespace included.
    if (body.find('\t') == std::string_view::npos) return std::string(chunk);
    constexpr std::size_t TAB_SIZE = 4;
    // The expanded body is followed by the untouched trailing whitespace.
    return platform::text::expand_tabs(body, TAB_SIZE).append(chunk.substr(body.size()));
}

void check_line_chunk(std::string_view chunk) {
    const auto lf = chunk.find('\n');
    // "\n\n" fails because its first line feed is at index 0, not at the end, while "a\rb" passes
    // because only LF is checked.
    if (lf != std::string_view::npos && lf + 1 != chunk.size()) {
        throw std::logic_error("line chunk holds a line feed before its end");
    }
}

}  // namespace vq
