#include "Core/FileTools/wildcard.hpp"

#include <string>

namespace core::filetools {

namespace {

// Code points, so that "?" takes one whole character; letters lowered. Bytes that are not
// valid UTF-8 stand for themselves.
std::u32string folded_code_points(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
        bool valid = len > 0 && i + len <= s.size();
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            valid = (c & 0xc0) == 0x80;
            cp = (cp << 6) | (c & 0x3f);
        }
        if (!valid) {
            cp = b;
            out += static_cast<char32_t>(0x110000 + cp);  // outside Unicode, so it equals only the same stray byte
            ++i;
            continue;
        }
        if (cp >= U'A' && cp <= U'Z') cp += U'a' - U'A';
        out += cp;
        i += len;
    }
    return out;
}

// Matches one character against the set starting at `p[i]` == '['; returns the position after
// the set, or npos when the "[" is not closed (and so is a plain character).
std::size_t match_set(const std::u32string& p, std::size_t i, char32_t c, bool& matched) {
    std::size_t j = i + 1;
    const bool negate = j < p.size() && p[j] == U'!';
    if (negate) ++j;
    const std::size_t first = j;
    if (j < p.size() && p[j] == U']') ++j;  // a leading "]" belongs to the set
    while (j < p.size() && p[j] != U']') ++j;
    if (j >= p.size()) return std::u32string::npos;
    bool in = false;
    for (std::size_t k = first; k < j;) {
        if (k + 2 < j && p[k + 1] == U'-') {
            in = in || (p[k] <= c && c <= p[k + 2]);
            k += 3;
        } else {
            in = in || p[k] == c;
            ++k;
        }
    }
    matched = in != negate;
    return j + 1;
}

}  // namespace

bool wildcard_match(std::string_view name_text, std::string_view pattern_text) {
    const std::u32string name = folded_code_points(name_text);
    const std::u32string p = folded_code_points(pattern_text);
    std::size_t n = 0;
    std::size_t i = 0;
    // Where to resume after the last "*": the pattern position after it, and the name position
    // it has taken up to.
    std::size_t star_p = std::u32string::npos;
    std::size_t star_n = 0;
    while (n < name.size()) {
        bool step = false;
        std::size_t next = i + 1;
        if (i < p.size()) {
            if (p[i] == U'*') {
                star_p = ++i;
                star_n = n;
                continue;
            }
            if (p[i] == U'?') {
                step = true;
            } else if (p[i] == U'[') {
                bool matched = false;
                const std::size_t after = match_set(p, i, name[n], matched);
                if (after == std::u32string::npos) {
                    step = name[n] == U'[';
                } else {
                    step = matched;
                    next = after;
                }
            } else {
                step = p[i] == name[n];
            }
        }
        if (step) {
            ++n;
            i = next;
        } else if (star_p != std::u32string::npos) {
            i = star_p;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (i < p.size() && p[i] == U'*') ++i;
    return i == p.size();
}

}  // namespace core::filetools
