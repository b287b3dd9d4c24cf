/*
 * Two line-oriented text tools. indent walks the text using the platform's line-break lengths, so
 * CRLF and the other breaks are kept as they were, and prefixes each line that is not all
 * whitespace. normal_code splits only at line feeds, turns leading four-space groups into the
 * indentation string, empties blank lines, cuts their common leading margin, strips trailing
 * whitespace per line and trims line feeds around the whole result.
 */
#include "Core/TextTools/indent.hpp"

#include <cstddef>
#include <optional>
#include <vector>

#include "Platform/Text/whitespace.hpp"

namespace core::texttools {

namespace {

using platform::text::line_break_length;
using platform::text::whitespace_length;

// Whitespace is measured by whitespace_length, so multi-byte whitespace such as a no-break space
// counts; an empty string is blank.
bool is_blank(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = whitespace_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Always yields at least one element: "" gives {""}, and a trailing line feed gives a final empty
// line.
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
        // br keeps the length of the break that ended the line; it stays 0 when the text ends
        // without one, so the last line gets no line end and the loop stops.
        std::size_t br = 0;
        while (i < text.size() && (br = line_break_length(text, i)) == 0) ++i;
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
            // The margin shrinks to the prefix shared so far; a tab and a space at the same place
            // end it.
            margin->resize(k);
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += '\n';
        std::string_view line = lines[i];
        if (margin && !line.empty()) line.remove_prefix(margin->size());
        // (3) trailing whitespace
        joined += platform::text::without_trailing_whitespace(line);
    }
    // (4) line feeds around the whole text
    const std::size_t first = joined.find_first_not_of('\n');
    if (first == std::string::npos) return {};
    const std::size_t last = joined.find_last_not_of('\n');
    return joined.substr(first, last - first + 1);
}

}  // namespace core::texttools
