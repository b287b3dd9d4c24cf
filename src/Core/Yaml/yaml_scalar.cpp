/*
 * Decides how a text may be written as a YAML scalar. default_style writes it plain when
 * is_plain_safe allows it, and otherwise falls back to quoted_style. quoted_style single-quotes
 * when every character is printable and none is a tab, and otherwise double-quotes with escapes;
 * both refuse text that is not valid UTF-8. is_plain_safe rejects texts that a reader would not
 * give back as the same text: leading indicators, edge blanks, flow characters in flow context,
 * and the words, numbers and timestamps that resolves_to_non_text recognises. Every check is a
 * loop over the text, with no recursion.
 */
#include "Core/Yaml/yaml_scalar.hpp"

#include <fmt/format.h>

#include "Platform/Text/utf8.hpp"

namespace core::yaml {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An empty s matches, so e.g. "1:20." counts as numeric.
bool all_of(std::string_view s, std::string_view allowed) {
    for (const char c : s)
        if (allowed.find(c) == std::string_view::npos) return false;
    return true;
}

// Integers and floats of YAML 1.2's core schema and of YAML 1.1 (underscores, binary, octal with a
// leading 0, sexagesimal, ".inf"/".nan"). It may accept a few more forms than the readers do: an
// extra quote is harmless, a missing one is not.
bool looks_numeric(std::string_view t) {
    // The NaN forms are tested before the sign is stripped, so a signed NaN is not numeric by this
    // check.
    if (t == ".nan" || t == ".NaN" || t == ".NAN") return true;
    std::string_view s = t;
    // One leading sign is allowed for every form below, e.g. "-0x1F" and "+.inf".
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    if (s.empty()) return false;
    if (s == ".inf" || s == ".Inf" || s == ".INF") return true;
    // The prefix needs at least one character after it; "0x" alone falls to the decimal scan and
    // fails at the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b')) {
        const std::string_view rest = s.substr(2);
        if (s[1] == 'x') return all_of(rest, "0123456789abcdefABCDEF_");
        if (s[1] == 'o') return all_of(rest, "01234567_");
        return all_of(rest, "01_");
    }
    // Sexagesimal: [0-9][0-9_]*(:[0-5]?[0-9])+ with an optional fraction.
    if (is_digit(s[0]) && s.find(':') != std::string_view::npos) {
        // A text that starts with a digit and holds a colon is decided here only. "1:20" has
        // integer part "1" and one group "20" and is numeric; "10:61" fails at the '6'. A
        // timestamp stops at its first '-' with no group and is left to looks_like_timestamp.
        std::size_t i = 0;
        while (i < s.size() && (is_digit(s[i]) || s[i] == '_')) ++i;
        std::size_t groups = 0;
        while (i < s.size() && s[i] == ':') {
            const std::size_t b = ++i;
            while (i < s.size() && is_digit(s[i])) ++i;
            const std::size_t n = i - b;
            // A group has one or two digits, and a two-digit group starts with 0 to 5.
            if (n == 0 || n > 2 || (n == 2 && s[b] > '5')) return false;
            ++groups;
        }
        if (groups == 0) return false;
        // A fraction after the last group may hold only digits and underscores.
        if (i < s.size() && s[i] == '.') return all_of(s.substr(i + 1), "0123456789_");
        return i == s.size();
    }
    // Decimal: [0-9][0-9_]* and/or a fraction, then an optional exponent.
    std::size_t i = 0;
    const std::size_t int_start = i;
    if (i < s.size() && is_digit(s[i])) {
        while (i < s.size() && (is_digit(s[i]) || s[i] == '_')) ++i;
    }
    const bool has_int = i > int_start;
    bool has_dot = false;
    if (i < s.size() && s[i] == '.') {
        has_dot = true;
        ++i;
        while (i < s.size() && (is_digit(s[i]) || s[i] == '_')) ++i;
    }
    // "1." and ".5" are numeric; "e5" has neither part and is not.
    if (!has_int && !has_dot) return false;
    // An 'e' needs at least one digit after its optional sign: "1e3" is numeric, "1e" is not.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        const std::size_t exp_start = i;
        while (i < s.size() && is_digit(s[i])) ++i;
        if (i == exp_start) return false;
    }
    // Anything left over, as in "1.2.3", makes the text non-numeric.
    return i == s.size();
}

// YYYY-M[M]-D[D], alone or followed by a time part.
bool looks_like_timestamp(std::string_view t) {
    std::size_t i = 0;
    // Reads up to max digits from i and advances i; true when at least min digits were read.
    auto digits = [&](std::size_t min, std::size_t max) {
        const std::size_t b = i;
        while (i < t.size() && i - b < max && is_digit(t[i])) ++i;
        return i - b >= min;
    };
    if (!digits(4, 4) || i >= t.size() || t[i++] != '-') return false;
    if (!digits(1, 2) || i >= t.size() || t[i++] != '-') return false;
    if (!digits(1, 2)) return false;
    // The part after 'T', 't', a blank or a tab is not checked, so any date-shaped start is
    // treated as a timestamp and only adds quotes.
    return i == t.size() || t[i] == 'T' || t[i] == 't' || t[i] == ' ' || t[i] == '\t';
}

// Exact, case-sensitive matches; words not listed, such as "nope" or "n", stay plain.
constexpr std::string_view NON_TEXT_WORDS[] = {
    "~",   "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE", "yes", "Yes",
    "YES", "no",   "No",   "NO",   "on",   "On",   "ON",   "off",   "Off",   "OFF",   "<<",  "=",
};

// Printable in the sense of YAML, minus line breaks and the byte order mark (written escaped).
bool printable(char32_t c) {
    // Tab passes here; is_plain_safe and is_single_quote_safe reject it themselves, and
    // double_quoted escapes it before this check.
    if (c == '\t') return true;
    if (c < 0x20 || c == 0x7F) return false;
    if (c >= 0x80 && c <= 0x9F) return false;
    if (c == 0x2028 || c == 0x2029 || c == 0xFEFF) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    return true;
}

// An empty text counts as all printable; is_plain_safe rejects empty text on its own.
bool all_printable(std::string_view s) {
    bool all = true;
    platform::text::for_each_utf8_step(s, [&](const platform::text::Utf8Step& step, std::size_t) {
        all = step.valid() && printable(step.code_point);
        return all;
    });
    return all;
}

bool is_flow_indicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

}  // namespace

// The word list is checked first, then numeric and timestamp shapes.
bool resolves_to_non_text(std::string_view text) {
    for (const auto word : NON_TEXT_WORDS)
        if (text == word) return true;
    return looks_numeric(text) || looks_like_timestamp(text);
}

bool is_plain_safe(std::string_view t, bool flow) {
    if (t.empty() || !all_printable(t)) return false;
    if (t.find('\t') != std::string_view::npos) return false;
    if (t.front() == ' ' || t.back() == ' ') return false;
    // Texts starting with "---" or "..." are rejected even when more follows, e.g. "...x".
    if (t.rfind("---", 0) == 0 || t.rfind("...", 0) == 0) return false;
    const char first = t.front();
    static constexpr std::string_view ALWAYS = ",[]{}#&*!|>'\"%@`";
    if (ALWAYS.find(first) != std::string_view::npos) return false;
    // "-x" is plain, while "- x" and a lone "-" are not.
    if (first == '-' || first == '?' || first == ':') {
        // Allowed as the start of a plain scalar only when followed by a "safe" character.
        if (t.size() == 1 || t[1] == ' ' || (flow && is_flow_indicator(t[1]))) return false;
    }
    if (t.back() == ':') return false;
    // Anywhere in the text, ": " would start a mapping value and " #" a comment.
    if (t.find(": ") != std::string_view::npos || t.find(" #") != std::string_view::npos) return false;
    if (flow) {
        for (const char c : t)
            if (is_flow_indicator(c) || c == ':' || c == '#') return false;
    }
    // Last, texts that would resolve to null, bool, number, timestamp or merge key are rejected.
    return !resolves_to_non_text(t);
}

// Line breaks and other non-printable characters need double quotes' escapes, and a tab is refused
// here as well.
bool is_single_quote_safe(std::string_view text) {
    return all_printable(text) && text.find('\t') == std::string_view::npos;
}

std::string single_quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        // A quote inside is written twice: a'b gives 'a''b'.
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string double_quoted(std::string_view text) {
    std::string out = "\"";
    platform::text::for_each_utf8_step(text, [&](const platform::text::Utf8Step& step, std::size_t i) {
        const std::string_view bytes = text.substr(i, step.length);
        if (!step.valid()) {  // callers check validity first; keep the bytes visible rather than dropping them
            for (const char byte : bytes) out += fmt::format("\\x{:02X}", static_cast<unsigned char>(byte));
            return;
        }
        const char32_t cp = step.code_point;
        // Named escapes come first; NEL, U+2028 and U+2029 are not printable and get \N, \L and
        // \P.
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\0': out += "\\0"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\v': out += "\\v"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case 0x1B: out += "\\e"; break;
            case 0x85: out += "\\N"; break;
            case 0x2028: out += "\\L"; break;
            case 0x2029: out += "\\P"; break;
            default:
                if (printable(cp)) {
                    out.append(bytes);
                } else if (cp <= 0xFF) {
                    out += fmt::format("\\x{:02X}", static_cast<unsigned>(cp));
                } else {
                    out += fmt::format("\\u{:04X}", static_cast<unsigned>(cp));
                }
        }
    });
    out += '"';
    return out;
}

std::optional<std::string> default_style(std::string_view text, bool flow) {
    // nullopt means the text has no written form; scalar() turns it into RepresentError.
    if (!platform::text::is_valid_utf8(text)) return std::nullopt;
    if (is_plain_safe(text, flow)) return std::string(text);
    return quoted_style(text);
}

std::optional<std::string> quoted_style(std::string_view text) {
    if (!platform::text::is_valid_utf8(text)) return std::nullopt;
    // Double quotes are used only when single quotes cannot hold the text, e.g. a text with a line
    // break.
    if (is_single_quote_safe(text)) return single_quoted(text);
    return double_quoted(text);
}

}  // namespace core::yaml
