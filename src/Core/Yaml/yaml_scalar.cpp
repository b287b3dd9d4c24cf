#include "Core/Yaml/yaml_scalar.hpp"

#include <fmt/format.h>

#include <regex>

namespace core::yaml {

namespace {

// One alternation of every implicit (untagged) type of YAML 1.2's core schema and YAML 1.1.
const std::regex& non_text_pattern() {
    static const std::regex re(
        // null
        "~|null|Null|NULL"
        // booleans, 1.2 and 1.1
        "|true|True|TRUE|false|False|FALSE|yes|Yes|YES|no|No|NO|on|On|ON|off|Off|OFF"
        // integers: 1.2 decimal, octal, hex; 1.1 binary, octal, decimal with _, hex with _, sexagesimal
        "|[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+"
        "|[-+]?0b[0-1_]+|[-+]?0[0-7_]+|[-+]?(0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+"
        "|[-+]?[1-9][0-9_]*(:[0-5]?[0-9])+"
        // floats: 1.2, then 1.1 (with _ and sexagesimal), infinities and not-a-number
        "|[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?"
        "|[-+]?([0-9][0-9_]*)?\\.[0-9_]*([eE][-+]?[0-9]+)?"
        "|[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+\\.[0-9_]*"
        "|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)"
        // timestamps
        "|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}"
        "(([Tt]|[ \\t]+)[0-9]{1,2}:[0-9]{2}:[0-9]{2}(\\.[0-9]*)?([ \\t]*(Z|[-+][0-9]{1,2}(:[0-9]{2})?))?)?"
        // merge and value keys
        "|<<|=",
        std::regex::ECMAScript | std::regex::optimize);
    return re;
}

// Decodes one valid UTF-8 sequence; 0 when invalid.
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool valid_utf8(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = decode(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Printable in the sense of YAML, minus line breaks and the byte order mark (written escaped).
bool printable(char32_t c) {
    if (c == '\t') return true;
    if (c < 0x20 || c == 0x7F) return false;
    if (c >= 0x80 && c <= 0x9F) return false;
    if (c == 0x2028 || c == 0x2029 || c == 0xFEFF) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    return true;
}

bool all_printable(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = decode(s, i, cp);
        if (n == 0 || !printable(cp)) return false;
        i += n;
    }
    return true;
}

bool is_flow_indicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

}  // namespace

bool resolves_to_non_text(std::string_view text) {
    return std::regex_match(text.begin(), text.end(), non_text_pattern());
}

bool is_plain_safe(std::string_view t, bool flow) {
    if (t.empty() || !all_printable(t)) return false;
    if (t.find('\t') != std::string_view::npos) return false;
    if (t.front() == ' ' || t.back() == ' ') return false;
    if (t.rfind("---", 0) == 0 || t.rfind("...", 0) == 0) return false;
    const char first = t.front();
    static constexpr std::string_view ALWAYS = ",[]{}#&*!|>'\"%@`";
    if (ALWAYS.find(first) != std::string_view::npos) return false;
    if (first == '-' || first == '?' || first == ':') {
        // Allowed as the start of a plain scalar only when followed by a "safe" character.
        if (t.size() == 1 || t[1] == ' ' || (flow && is_flow_indicator(t[1]))) return false;
    }
    if (t.back() == ':') return false;
    if (t.find(": ") != std::string_view::npos || t.find(" #") != std::string_view::npos) return false;
    if (flow) {
        for (const char c : t)
            if (is_flow_indicator(c) || c == ':' || c == '#') return false;
    }
    return !resolves_to_non_text(t);
}

bool is_single_quote_safe(std::string_view text) { return all_printable(text) && text.find('\t') == std::string_view::npos; }

std::string single_quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string double_quoted(std::string_view text) {
    std::string out = "\"";
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = decode(text, i, cp);
        if (n == 0) {  // callers check validity first; keep the byte visible rather than dropping it
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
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
                    out.append(text.substr(i, n));
                } else if (cp <= 0xFF) {
                    out += fmt::format("\\x{:02X}", static_cast<unsigned>(cp));
                } else {
                    out += fmt::format("\\u{:04X}", static_cast<unsigned>(cp));
                }
        }
        i += n;
    }
    out += '"';
    return out;
}

std::optional<std::string> default_style(std::string_view text, bool flow) {
    if (!valid_utf8(text)) return std::nullopt;
    if (is_plain_safe(text, flow)) return std::string(text);
    return quoted_style(text);
}

std::optional<std::string> quoted_style(std::string_view text) {
    if (!valid_utf8(text)) return std::nullopt;
    if (is_single_quote_safe(text)) return single_quoted(text);
    return double_quoted(text);
}

}  // namespace core::yaml
