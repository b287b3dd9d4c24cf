/*
 * Line tools for showing streamed output. elide_middle cuts a line to a visible width. The other
 * functions build lazy sources: std::function closures that keep their state behind a shared_ptr,
 * so every copy advances the same position. A typical chain feeds raw chunks to
 * line_chunks_to_lines, then to overwrite_adjacent_lines, and the caller drains the result.
 * collect drains a source.
 */
#include "velkor/detail/vq/line_tools.hpp"

#include <memory>
#include <stdexcept>

#include "Core/TextTools/strip.hpp"
#include "Core/Win/console.hpp"
#include "Platform/Text/utf8.hpp"
#include "velkor/detail/vq/line_chunks.hpp"

namespace vq {
// ANSI sequences are stripped first, so counting and cutting work on visible characters, counted
// as code points.
std::string elide_middle(std::string_view line, std::int64_t width, std::int64_t dots) {
    std::string stripped = core::texttools::strip_ansi(line);
    // This comes before the length test, so width 3 gives "..." even for the three-character line
    // "abc".
    if (width <= dots) return std::string(static_cast<std::size_t>(std::max<std::int64_t>(width, 0)), '.');
    const auto length = static_cast<std::int64_t>(platform::text::count_code_points(stripped));
    if (length <= width) return stripped;
    // With width 10 and 3 dots, keep = 3 and tail = 4: "abcdefghijkl" becomes "abc...ijkl", and an
    // odd remainder goes to the tail.
    const std::int64_t keep = (width - dots) / 2;
    const std::int64_t tail = width - keep - dots;
    const auto offset_of = [&](std::int64_t code_points) {
        // Converts a count of code points to a byte offset, so multibyte characters are never
        // split.
        return platform::text::code_points_prefix(stripped, static_cast<std::size_t>(code_points));
    };
    std::string result = stripped.substr(0, offset_of(keep));
    result.append(static_cast<std::size_t>(dots), '.');
    result.append(stripped.substr(offset_of(length - tail)));
    return result;
}

TextSource text_source(std::vector<std::string> texts) {
    // The texts are moved out as they are handed out, so each one is given only once.
    auto state = std::make_shared<std::pair<std::vector<std::string>, std::size_t>>(std::move(texts), 0);
    return [state]() -> std::optional<std::string> {
        if (state->second >= state->first.size()) return std::nullopt;
        return std::move(state->first[state->second++]);
    };
}

std::vector<std::string> collect(const TextSource& source) {
    std::vector<std::string> out;
    while (auto text = source()) out.push_back(std::move(*text));
    return out;
}

TextSource line_chunks_to_lines(TextSource chunks) {
    struct State {
        TextSource chunks;
        // The start of a line whose line feed has not arrived yet.
        std::string pending;
        std::vector<std::string> ready;  // lines produced but not handed out yet, in order
        std::size_t next = 0;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    state->chunks = std::move(chunks);
    return [state]() -> std::optional<std::string> {
        // Chunks are read until at least one whole line is ready or the input has ended.
        while (state->next >= state->ready.size()) {
            if (state->done) return std::nullopt;
            state->ready.clear();
            state->next = 0;
            std::optional<std::string> chunk = state->chunks();
            // An empty chunk ends the input just as the end of the source does, so no later chunk
            // is read.
            if (!chunk || chunk->empty()) {
                state->done = true;
                // An unfinished last line is completed with a line feed.
                if (!state->pending.empty()) state->ready.push_back(std::move(state->pending) + "\n");
                state->pending.clear();
                continue;
            }
            for (const std::string_view piece : split_line_chunks(*chunk)) {
                state->pending.append(piece);
                // Only a piece ending in LF completes a line. A piece ending in a lone CR, VT, NEL
                // or another boundary stays in pending, so "10%\r20%\r" remains part of the next
                // line.
                if (piece.back() == '\n') {
                    state->ready.push_back(std::move(state->pending));
                    state->pending.clear();
                }
            }
        }
        return std::move(state->ready[state->next++]);
    };
}

TextSource overwrite_adjacent_lines(TextSource lines, TextPredicate overwrite) {
    struct State {
        TextSource lines;
        TextPredicate overwrite;
        // True when the last text handed out was a matching line whose line feed is still owed.
        bool postponed_lf = false;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    state->lines = std::move(lines);
    state->overwrite = std::move(overwrite);
    return [state]() -> std::optional<std::string> {
        if (state->done) return std::nullopt;
        std::optional<std::string> line = state->lines();
        if (!line) {
            state->done = true;
            // The owed line feed is handed out as its own text, and every later call gives
            // std::nullopt.
            if (state->postponed_lf) return std::string("\n");
            return std::nullopt;
        }
        if (line->empty() || line->back() != '\n') {
            throw std::logic_error("overwrite_adjacent_lines needs lines that end with a line feed");
        }
        const std::string body = line->substr(0, line->size() - 1);
        // The predicate sees the whole line, line feed included. After a matching line, the next
        // one starts with CR and an erase to the end of the line, so it is drawn over the previous
        // one: "p1\n", "p2\n" give "p1" and then the erase sequence plus "p2".
        if (state->overwrite(*line)) {
            std::string out =
                state->postponed_lf ? "\r" + core::win::erase_in_line({.from_current_position = true}) : std::string();
            state->postponed_lf = true;
            return out + body;
        }
        // A non-matching line first pays the owed line feed, so "b\n" after "p2" becomes "\nb\n".
        std::string out = state->postponed_lf ? "\n" : "";
        state->postponed_lf = false;
        return out + body + "\n";
    };
}

}  // namespace vq
