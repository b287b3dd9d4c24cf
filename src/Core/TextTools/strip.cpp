#include "Core/TextTools/strip.hpp"

#include <cstddef>

#include "Platform/Text/ansi_sequence.hpp"

namespace core::texttools {

namespace {

using platform::text::ESC;
constexpr char BEL = '\x07';
constexpr std::string_view OSC8 = "\x1b]8;";

// Length of the string terminator starting at i (BEL or ESC "\"), 0 when there is none.
std::size_t terminator_at(std::string_view s, std::size_t i) {
    if (i < s.size() && s[i] == BEL) return 1;
    if (i + 1 < s.size() && s[i] == ESC && s[i + 1] == '\\') return 2;
    return 0;
}

struct LinkMatch {
    std::size_t text_begin, text_end, end;
};

// Matches the hyperlink pattern at `start` (where OSC8 begins) within [start, line_end).
// The pattern's parts are all lazy and confined to one line, and whether the rest can still
// match only shrinks as an earlier part grows; so the backtracking search settles on the first
// candidate for each part in turn, and a failed first candidate means no match at `start`.
bool match_link(std::string_view s, std::size_t start, std::size_t line_end, LinkMatch& m) {
    const std::string_view line = s.substr(0, line_end);
    // params ";"
    const std::size_t semi = line.find(';', start + OSC8.size());
    if (semi == std::string_view::npos) return false;
    // target ST
    std::size_t b = semi + 1;
    std::size_t st = 0;
    for (; b < line_end; ++b) {
        st = terminator_at(line, b);
        if (st != 0) break;
    }
    if (st == 0) return false;
    const std::size_t text_begin = b + st;
    // text, then the closing OSC8
    const std::size_t close = line.find(OSC8, text_begin);
    if (close == std::string_view::npos) return false;
    // params ";" ST
    for (std::size_t c = close + OSC8.size(); c < line_end; ++c) {
        if (line[c] != ';') continue;
        const std::size_t st2 = terminator_at(line, c + 1);
        if (st2 != 0) {
            m = {text_begin, close, c + 1 + st2};
            return true;
        }
    }
    return false;
}

}  // namespace

std::string strip_osc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;     // start of the text not yet copied
    std::size_t search = 0;  // where to look for the next candidate
    std::size_t line_end = 0;
    while (true) {
        const std::size_t start = text.find(OSC8, search);
        if (start == std::string_view::npos) break;
        if (start >= line_end || line_end == 0) {
            line_end = text.find('\n', start);
            if (line_end == std::string_view::npos) line_end = text.size();
        }
        LinkMatch m{};
        if (match_link(text, start, line_end, m)) {
            out.append(text, pos, start - pos);
            out.append(text, m.text_begin, m.text_end - m.text_begin);
            pos = search = m.end;
        } else {
            search = start + 1;
        }
    }
    out.append(text, pos, std::string_view::npos);
    return out;
}

std::string strip_ansi_sequences(std::string_view text) {
    using platform::text::AnsiKind;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    std::size_t esc = 0;
    while ((esc = text.find(ESC, i)) != std::string_view::npos) {
        out.append(text, i, esc - i);
        const platform::text::AnsiSequence sequence = platform::text::scan_ansi_sequence(text.substr(esc));
        std::size_t removed = 0;
        if (sequence.kind == AnsiKind::Osc) {
            removed = 2;  // hyperlinks are strip_osc's: here ESC "]" is one more two-character escape
        } else if (sequence.is_sequence()) {
            removed = sequence.length;
        }
        if (removed == 0) {
            out += ESC;
            removed = 1;
        }
        i = esc + removed;
    }
    out.append(text, i, std::string_view::npos);
    return out;
}

std::string strip_ansi(std::string_view text) { return strip_ansi_sequences(strip_osc(text)); }

}  // namespace core::texttools
