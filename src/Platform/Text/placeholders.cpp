/*
 * Expands "$" templates in one pass from left to right. Literal runs are copied as they stand, and
 * each "$" is read as "$$", a bare name or a braced name. Any other "$" goes to
 * invalid_placeholder, which throws with the line and column of that "$". Values from value_of are
 * appended as given and never scanned for placeholders.
 */
#include "Platform/Text/placeholders.hpp"

#include "Platform/Text/utf8.hpp"

namespace platform::text {

namespace {

// Names are ASCII only, so no byte of a multi-byte UTF-8 sequence can start or continue one.
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// Returns 0 when `from` is past the end or holds no name start; callers take 0 as "no name here".
std::size_t name_length(std::string_view text, std::size_t from) {
    if (from >= text.size() || !is_name_start(text[from])) return 0;
    std::size_t end = from + 1;
    while (end < text.size() && is_name_char(text[end])) ++end;
    return end - from;
}

[[noreturn]] void invalid_placeholder(std::string_view text, std::size_t at) {
    // Lines end at "\n": the texts come from files whose line ends were made line feeds.
    const std::string_view before = text.substr(0, at);
    std::size_t line = 1;
    for (const char c : before) line += c == '\n' ? 1 : 0;
    const std::size_t last_break = before.rfind('\n');
    const std::size_t line_begin = last_break == std::string_view::npos ? 0 : last_break + 1;
    const std::size_t column = count_code_points(before.substr(line_begin)) + 1;
    throw PlaceholderError("invalid placeholder at line " + std::to_string(line) + ", column " +
                               std::to_string(column) + ": '$' must be followed by '$', a name or '{name}'",
                           line, column);
}

}  // namespace

std::string fill_placeholders(std::string_view text, const std::function<std::string(const std::string&)>& value_of) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t dollar = text.find('$', i);
        if (dollar == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, dollar - i));
        const std::size_t next = dollar + 1;
        // "$$" is checked first, so "$$HOME" yields "$HOME", and reading goes on after both
        // dollars.
        if (next < text.size() && text[next] == '$') {
            out += '$';
            i = next + 1;
        } else if (const std::size_t n = name_length(text, next); n > 0) {
            out += value_of(std::string(text.substr(next, n)));
            i = next + n;
        } else if (next < text.size() && text[next] == '{') {
            const std::size_t m = name_length(text, next + 1);
            // The error covers three cases: no name after "{", a text that ends before the closing
            // brace, or a character after the name that is not "}". With "${HOME-x}" the name HOME
            // is followed by '-', so the error points at the "$".
            if (m == 0 || next + 1 + m >= text.size() || text[next + 1 + m] != '}') invalid_placeholder(text, dollar);
            out += value_of(std::string(text.substr(next + 1, m)));
            // Skips "{", the name and "}" together.
            i = next + m + 2;
        } else {
            // Also covers a "$" at the very end of the text and a "$" followed by a digit.
            invalid_placeholder(text, dollar);
        }
    }
    return out;
}

}  // namespace platform::text
