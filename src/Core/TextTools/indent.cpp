#include "Core/TextTools/indent.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace core::texttools {

namespace {

// Length of the line break starting at i, 0 when there is none (the breaks of the
// language-neutral "splitlines" set).
std::size_t line_break_at(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\r') return (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f' || c == 0x1C || c == 0x1D || c == 0x1E) return 1;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
        return 3;
    return 0;
}

// Length of the whitespace character starting at i, 0 when it is not whitespace.
std::size_t space_at(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return 1;
    auto byte = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    if (c == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && byte(1) == 0x80 &&
        ((byte(2) >= 0x80 && byte(2) <= 0x8A) || byte(2) == 0xA8 || byte(2) == 0xA9 || byte(2) == 0xAF))
        return 3;
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
    return 0;
}

bool is_blank(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = space_at(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string_view rstrip(std::string_view s) {
    // Whitespace characters are at most three bytes long; find the last non-space start.
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = space_at(s, i);
        if (n == 0) {
            ++i;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
            end = i;
        } else {
            i += n;
        }
    }
    return s.substr(0, end);
}

std::vector<std::string_view> split_lf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

}  // namespace

std::string indent(std::string_view text, std::string_view prefix) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t i = start;
        std::size_t br = 0;
        while (i < text.size() && (br = line_break_at(text, i)) == 0) ++i;
        const std::string_view content = text.substr(start, i - start);
        if (!is_blank(content)) out += prefix;
        out += content;
        out += text.substr(i, br);
        start = i + br;
    }
    return out;
}

std::string normal_code(std::string_view text, std::string_view indentation) {
    // (1) groups of four leading spaces become the indentation string
    std::vector<std::string> lines;
    for (std::string_view line : split_lf(text)) {
        std::size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == ' ') ++spaces;
        std::string out;
        for (std::size_t g = 0; g < spaces / 4; ++g) out += indentation;
        out += line.substr(spaces / 4 * 4);
        lines.push_back(std::move(out));
    }
    // (2) dedent: blank lines emptied, the common margin of the others cut
    std::optional<std::string> margin;
    for (auto& line : lines) {
        const std::size_t ws = line.find_first_not_of(" \t");
        if (ws == std::string::npos) {
            line.clear();
            continue;
        }
        const std::string_view lead(line.data(), ws);
        if (!margin) {
            margin = std::string(lead);
        } else {
            std::size_t k = 0;
            while (k < margin->size() && k < lead.size() && (*margin)[k] == lead[k]) ++k;
            margin->resize(k);
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += '\n';
        std::string_view line = lines[i];
        if (margin && !line.empty()) line.remove_prefix(margin->size());
        // (3) trailing whitespace
        joined += rstrip(line);
    }
    // (4) line feeds around the whole text
    const std::size_t first = joined.find_first_not_of('\n');
    if (first == std::string::npos) return {};
    const std::size_t last = joined.find_last_not_of('\n');
    return joined.substr(first, last - first + 1);
}

}  // namespace core::texttools
