/*
 * Fills brace-delimited fields in a format text with values. format_fields scans the text, handles
 * doubled braces, splits each field into name, conversion and specification, and picks the value
 * by automatic index, explicit index or name. format_value parses the specification into a Spec
 * and dispatches on the value's type to format_int, format_float or format_text, which share pad,
 * group_digits and finish_number for width, fill, sign and grouping.
 */
#include "Core/TextTools/str_format.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "Platform/Text/utf8.hpp"

namespace core::texttools {

namespace {

// Defaults mean "not given": fill a space, sign '-' (only negatives signed), width 0 (no padding),
// and align, grouping and type 0. fill holds one whole UTF-8 character, not one byte.
struct Spec {
    std::string fill = " ";
    char align = 0;  // '<', '>', '=', '^' or 0 for the value's default
    char sign = '-';
    bool alt = false;
    bool zero = false;
    std::size_t width = 0;
    char grouping = 0;
    std::optional<std::size_t> precision;
    char type = 0;
};

[[noreturn]] void bad_spec(std::string_view spec, std::string_view why) {
    throw std::invalid_argument("Invalid format specifier '" + std::string(spec) + "': " + std::string(why));
}

bool is_align(char c) { return c == '<' || c == '>' || c == '=' || c == '^'; }

// Reads the parts in fixed order, [[fill]align][sign][z][#][0][width][grouping][.precision][type],
// and anything left after one type character is an error. A fill is taken only when an alignment
// character follows it: "*^10" gives fill "*", align '^', width 10, while "^10" keeps the default
// fill.
Spec parse_spec(std::string_view spec) {
    Spec s;
    std::size_t i = 0;
    if (!spec.empty()) {
        const std::size_t first = platform::text::next_utf8_step(spec).length;
        if (first < spec.size() && is_align(spec[first])) {
            s.fill = std::string(spec.substr(0, first));
            s.align = spec[first];
            i = first + 1;
        } else if (is_align(spec[0])) {
            s.align = spec[0];
            i = 1;
        }
    }
    if (i < spec.size() && (spec[i] == '+' || spec[i] == '-' || spec[i] == ' ')) s.sign = spec[i++];
    if (i < spec.size() && spec[i] == 'z') ++i;
    if (i < spec.size() && spec[i] == '#') {
        s.alt = true;
        ++i;
    }
    if (i < spec.size() && spec[i] == '0') {
        s.zero = true;
        ++i;
    }
    // Widths and precisions are bounded before they can overflow (or ask for gigabytes of fill).
    const auto bounded_number = [&](const char* what) {
        std::size_t value = 0;
        while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') {
            // Digits past the bound are still consumed but no longer multiplied in, so value stays
            // below ten times MAX_FORMAT_WIDTH plus ten and cannot wrap; the check after the loop
            // then rejects it.
            if (value <= MAX_FORMAT_WIDTH) value = value * 10 + static_cast<std::size_t>(spec[i] - '0');
            ++i;
        }
        if (value > MAX_FORMAT_WIDTH)
            bad_spec(spec, std::string(what) + " larger than " + std::to_string(MAX_FORMAT_WIDTH));
        return value;
    };
    s.width = bounded_number("width");
    if (i < spec.size() && (spec[i] == ',' || spec[i] == '_')) s.grouping = spec[i++];
    if (i < spec.size() && spec[i] == '.') {
        ++i;
        const std::size_t start = i;
        const std::size_t p = bounded_number("precision");
        // A '.' must be followed by at least one digit; i == start means none were read.
        if (i == start) bad_spec(spec, "format specifier missing precision");
        s.precision = p;
    }
    if (i < spec.size()) s.type = spec[i++];
    if (i != spec.size()) bad_spec(spec, "invalid format specifier");
    return s;
}

// Width counts code points, so a multi-byte character fills one column, and a body already wide
// enough is returned uncut. '^' puts the odd extra fill on the right: "ab" at width 5 gives n = 3,
// one fill left and two right. '=' puts the fill after the first sign_len bytes.
std::string pad(std::string_view body, const Spec& s, char default_align, std::size_t sign_len = 0) {
    const std::size_t len = platform::text::count_code_points(body);
    if (len >= s.width) return std::string(body);
    const std::size_t n = s.width - len;
    auto fills = [&](std::size_t k) {
        std::string out;
        for (std::size_t j = 0; j < k; ++j) out += s.fill;
        return out;
    };
    switch (s.align ? s.align : default_align) {
        case '<': return std::string(body) + fills(n);
        case '^': return fills(n / 2) + std::string(body) + fills(n - n / 2);
        case '=': return std::string(body.substr(0, sign_len)) + fills(n) + std::string(body.substr(sign_len));
        default: return fills(n) + std::string(body);
    }
}

// Inserts sep before each position whose distance from the end is a multiple of every: "1234567"
// with every 3 gives "1,234,567"; i > 0 keeps a separator off the front.
std::string group_digits(std::string digits, char sep, std::size_t every) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % every == 0) out += sep;
        out += digits[i];
    }
    return out;
}

std::string sign_text(bool negative, char sign) {
    if (negative) return "-";
    if (sign == '+') return "+";
    if (sign == ' ') return " ";
    return "";
}

// Sign, prefix and digits padded to the width; '0' pads between the sign and the digits.
std::string finish_number(const std::string& sign_prefix, const std::string& digits, Spec s) {
    // The '0' flag applies only without an explicit alignment; it becomes fill '0' with '=', so
    // zeros go after the sign: -5 with "05" gives "-0005".
    if (s.zero && !s.align) {
        s.fill = "0";
        s.align = '=';
    }
    return pad(sign_prefix + digits, s, '>', sign_prefix.size());
}

// Formats the magnitude and adds the sign apart, so '=' and zero padding can put fill between
// them. '%' multiplies by 100 and formats as 'f'; 'n' formats as 'g'. With no type and no
// precision the platform's float_text form is used; otherwise an fmt string such as "{:#.2f}" is
// built, and fmt errors are reported through bad_spec.
std::string format_float(double v, Spec s, std::string_view spec) {
    char type = s.type;
    bool percent = false;
    if (type == '%') {
        percent = true;
        v *= 100;
        type = 'f';
    }
    if (type == 'n') type = 'g';
    // signbit keeps -0.0 negative; NaN never gets a minus.
    const bool negative = std::signbit(v) && !std::isnan(v);
    const double mag = std::fabs(v);
    std::string body;
    if (type == 0 && !s.precision) {
        body = platform::float_text(mag);
    } else {
        std::string f = "{:";
        if (s.alt) f += '#';
        if (s.precision) f += "." + std::to_string(*s.precision);
        f += type ? type : 'g';
        f += '}';
        try {
            body = fmt::format(fmt::runtime(f), mag);
        } catch (const fmt::format_error& e) {
            bad_spec(spec, e.what());
        }
    }
    // Only the leading run of digits is grouped, so fraction and exponent are left alone;
    // infinities and NaN are not grouped.
    if (s.grouping && std::isfinite(mag)) {
        std::size_t int_end = body.find_first_not_of("0123456789");
        if (int_end == std::string::npos) int_end = body.size();
        body = group_digits(body.substr(0, int_end), s.grouping, 3) + body.substr(int_end);
    }
    if (percent) body += '%';
    return finish_number(sign_text(negative, s.sign), body, s);
}

// A lone surrogate has no UTF-8 form: it shows as the replacement character.
std::string encode_utf8(char32_t cp) {
    std::string out;
    platform::text::append_utf8(out, platform::text::is_scalar_value(cp) ? cp : platform::text::REPLACEMENT_CHARACTER);
    return out;
}

// Works on the magnitude as unsigned: 0 - uint64(v) gives the right magnitude even for the most
// negative int64, whose signed negation would overflow.
std::string format_int(std::int64_t v, const Spec& s, std::string_view spec) {
    const bool negative = v < 0;
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits;
    std::string prefix;
    std::size_t every = 3;
    // Binary, octal and hexadecimal group every four digits, so only '_' is allowed with them. 'c'
    // returns at once: width applies, but sign, '#' and grouping do not.
    switch (s.type) {
        case 0:
        case 'd':
        case 'n': digits = std::to_string(mag); break;
        case 'b':
            digits = fmt::format("{:b}", mag);
            prefix = s.alt ? "0b" : "";
            every = 4;
            break;
        case 'o':
            digits = fmt::format("{:o}", mag);
            prefix = s.alt ? "0o" : "";
            every = 4;
            break;
        case 'x':
        case 'X':
            digits = s.type == 'x' ? fmt::format("{:x}", mag) : fmt::format("{:X}", mag);
            prefix = s.alt ? (s.type == 'x' ? "0x" : "0X") : "";
            every = 4;
            break;
        case 'c':
            if (negative || mag > 0x10FFFF) bad_spec(spec, "%c arg not in range(0x110000)");
            return pad(encode_utf8(static_cast<char32_t>(mag)), s, '<');
        default: bad_spec(spec, std::string("unknown format code '") + s.type + "' for an integer");
    }
    if (s.grouping == ',' && every != 3) bad_spec(spec, "cannot specify ',' with this type");
    if (s.grouping) digits = group_digits(digits, s.grouping, every);
    // The prefix joins the sign so that zero fill goes after both: 255 with "#06x" gives "0x00ff".
    return finish_number(sign_text(negative, s.sign) + prefix, digits, s);
}

bool is_float_type(char t) { return t == 'e' || t == 'E' || t == 'f' || t == 'F' || t == 'g' || t == 'G' || t == '%'; }

// Text takes type 's' or none and rejects '=', signs and grouping; precision cuts the text to that
// many code points before padding, left-aligned by default.
std::string format_text(std::string_view text, const Spec& s, std::string_view spec) {
    if (s.type != 0 && s.type != 's') bad_spec(spec, std::string("unknown format code '") + s.type + "' for a text");
    if (s.align == '=') bad_spec(spec, "'=' alignment not allowed in a text format specifier");
    if (s.sign != '-' || s.grouping) bad_spec(spec, "sign or grouping not allowed in a text format specifier");
    std::string_view body = text;
    if (s.precision) body = body.substr(0, platform::text::code_points_prefix(body, *s.precision));
    return pad(body, s, '<');
}

}  // namespace

// An empty specification gives the value's plain text form. Ints always go the numeric way; bools
// do so only with a numeric type, as 1 or 0. Decimals with a numeric type go through double from
// their text; without one they stay text but align right by default.
std::string format_value(const platform::Value& value, std::string_view spec) {
    if (spec.empty()) return value.str();
    const Spec s = parse_spec(spec);
    const bool numeric_type = s.type != 0 && s.type != 's';
    if (value.is_int() || (value.is_bool() && numeric_type)) {
        const std::int64_t v = value.is_int() ? value.as_int() : (value.as_bool() ? 1 : 0);
        if (is_float_type(s.type)) return format_float(static_cast<double>(v), s, spec);
        return format_int(v, s, spec);
    }
    if (value.is_float()) {
        if (s.type != 0 && !is_float_type(s.type) && s.type != 'n')
            bad_spec(spec, std::string("unknown format code '") + s.type + "' for a float");
        return format_float(value.as_float(), s, spec);
    }
    if (value.is_decimal()) {
        if (numeric_type) return format_float(std::stod(value.as_decimal().text()), s, spec);
        Spec t = s;
        if (!t.align) t.align = '>';
        return format_text(value.str(), t, spec);
    }
    return format_text(value.str(), s, spec);
}

// Copies literal text in runs up to the next brace, turns "{{" and "}}" into single braces and
// rejects a lone brace. Automatic and explicit numeric fields cannot be mixed: the first kind used
// fixes it, so "{}{1}" throws. transform applies only to each field's filled-in text, never to the
// literal text.
std::string format_fields(std::string_view format, const platform::List& args, const platform::Mapping& kwargs,
                          const std::function<std::string(std::string_view)>& transform) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t next_auto = 0;
    bool used_auto = false, used_manual = false;
    const std::size_t n = format.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw std::invalid_argument("Single '}' encountered in format string");
        }
        if (c != '{') {
            const std::size_t j = std::min(format.find_first_of("{}", i), n);
            out.append(format, i, j - i);
            i = j;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) throw std::invalid_argument("Single '{' encountered in format string");
        const std::string_view field = format.substr(i + 1, close - i - 1);
        if (field.find('{') != std::string_view::npos)
            throw std::invalid_argument("nested replacement fields are not supported: '{" + std::string(field) + "}'");
        i = close + 1;

        std::string_view name = field, spec, conversion;
        // The colon is searched first, so a '!' after it belongs to the specification: "{x!r:>5}"
        // gives conversion "r" and spec ">5".
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
            spec = name.substr(colon + 1);
            name = name.substr(0, colon);
        }
        if (const std::size_t bang = name.find('!'); bang != std::string_view::npos) {
            conversion = name.substr(bang + 1);
            name = name.substr(0, bang);
            if (conversion != "r" && conversion != "s" && conversion != "a")
                throw std::invalid_argument("Unknown conversion specifier '" + std::string(conversion) + "'");
        }

        const platform::Value* value = nullptr;
        if (name.empty()) {
            if (used_manual)
                throw std::invalid_argument(
                    "cannot switch from manual field specification to automatic field numbering");
            used_auto = true;
            if (next_auto >= args.size())
                throw std::out_of_range("Replacement index " + std::to_string(next_auto) +
                                        " out of range for positional args tuple");
            value = &args[next_auto++];
        } else if (name.find_first_not_of("0123456789") == std::string_view::npos) {
            if (used_auto)
                throw std::invalid_argument(
                    "cannot switch from automatic field numbering to manual field specification");
            used_manual = true;
            const std::size_t index = std::stoul(std::string(name));
            if (index >= args.size())
                throw std::out_of_range("Replacement index " + std::to_string(index) +
                                        " out of range for positional args tuple");
            value = &args[index];
        } else {
            value = kwargs.find(platform::Value(name));
            if (!value) throw std::out_of_range("missing named value '" + std::string(name) + "'");
        }

        std::string text;
        // !s formats the str form and !r and !a the repr form, as text, so a spec such as ">5"
        // pads that form.
        if (conversion.empty())
            text = format_value(*value, spec);
        else
            text = format_value(platform::Value(conversion == "s" ? value->str() : value->repr()), spec);
        out += transform ? transform(text) : text;
    }
    return out;
}

}  // namespace core::texttools
