/*
 * Compiles printf-style "%" formats over Value into literal runs and conversion specifications,
 * then renders them. The constructor scans the text once, checking flags, width and precision
 * (capped by MAX_FORMAT_WIDTH) and the conversion character, and it marks the format as positional
 * or named. render takes either positional arguments in order or one mapping. render_fields takes
 * a lookup callback. Both pass each specification to format_value, which sends it to a string,
 * integer, character or float helper. Those helpers share pad and sign_and_pad, so widths count
 * code points and zero fill lands between the sign and the digits.
 */
#include "Platform/Logging/percent_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "Platform/Text/utf8.hpp"

namespace platform::logging {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The constructor accepts only these characters, so format_value's default branch sees only f, F,
// e, E, g and G.
std::string_view conversion_chars() { return "sradiufFeEgGxXoc"; }

// Width is measured in code points, not bytes: "äö" under width 4 gets two spaces. A width of -1
// means none.
std::string pad(std::string body, const PercentFormat::Spec& spec) {
    if (spec.width < 0) return body;
    const std::size_t len = text::count_code_points(body);
    const auto width = static_cast<std::size_t>(spec.width);
    if (len >= width) return body;
    const std::string fill(width - len, ' ');
    return spec.left ? body + fill : fill + body;
}

// Cuts text to `n` code points.
std::string cut(const std::string& text, std::size_t n) { return text.substr(0, text::code_points_prefix(text, n)); }

// A number as the numeric conversions see it: integers and floats, booleans as 0/1.
struct Number {
    // is_int tells which of i and d holds the value; for integers and booleans d mirrors i.
    bool is_int = true;
    std::int64_t i = 0;
    double d = 0;
};

// Only Int, Bool, Float and Decimal are numbers; anything else throws with the conversion and the
// type name, as in "%d format: a real number is required, not str".
Number to_number(const Value& v, char conversion) {
    switch (v.kind()) {
        case Value::Kind::Int: return {true, v.as_int(), static_cast<double>(v.as_int())};
        case Value::Kind::Bool: return {true, v.as_bool() ? 1 : 0, v.as_bool() ? 1.0 : 0.0};
        case Value::Kind::Float: return {false, 0, v.as_float()};
        case Value::Kind::Decimal: return {false, 0, v.as_decimal().to_double()};
        default: break;
    }
    throw FormatError(std::string("%") + conversion + " format: a real number is required, not " + v.type_name());
}

// '-' beats '+', which beats ' '. The prefix follows the sign, so zero fill goes after both:
// "%05d" of -42 has sign "-" and digits "42", total 3, so two zeros make "-0042". Left
// justification turns zero fill off.
std::string sign_and_pad(bool negative, std::string digits, const PercentFormat::Spec& spec,
                         const std::string& prefix = {}) {
    std::string sign = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    sign += prefix;
    if (spec.zero && !spec.left && spec.width >= 0) {
        const auto total = sign.size() + digits.size();
        if (total < static_cast<std::size_t>(spec.width))
            digits.insert(0, static_cast<std::size_t>(spec.width) - total, '0');
    }
    return pad(sign + digits, spec);
}

// Takes the magnitude only; callers add the sign.
std::string integer_digits(std::uint64_t magnitude, char conversion) {
    switch (conversion) {
        case 'x': return fmt::format("{:x}", magnitude);
        case 'X': return fmt::format("{:X}", magnitude);
        case 'o': return fmt::format("{:o}", magnitude);
        default: return fmt::format("{}", magnitude);
    }
}

// 2^63, the first magnitude past the largest int64. -2^63 also takes the float path, which prints
// the same digits.
constexpr double TWO_TO_THE_63 = 9223372036854775808.0;

// The digits of a whole float of at least 2^63 (a 53-bit mantissa times a power of two of at
// least 2^11): in decimal as printed exactly, in hexadecimal and octal as the mantissa shifted by
// the part of the exponent that is not a whole number of digits, followed by zero digits.
std::string whole_float_digits(double magnitude, char conversion) {
    // For 'd', 'i' and 'u', fixed notation with no decimals prints the whole value of such a large
    // double.
    if (conversion != 'x' && conversion != 'X' && conversion != 'o') return fmt::format("{:.0f}", magnitude);
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    // Scaling the fraction by 2^53 gives back the integer mantissa, so the value equals mantissa
    // times 2^shift.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = exponent - 53;
    const int bits_per_digit = conversion == 'o' ? 3 : 4;
    // Since shift is at least 11, it is never negative. Example: 2^64 with 'x' gives fraction 0.5
    // and exponent 65, so the mantissa is 2^52 and shift is 12. 12 % 4 = 0 leaves the hex of 2^52,
    // a "1" and 13 zeros, and 12 / 4 = 3 more zeros gives "10000000000000000".
    std::string digits = integer_digits(mantissa << (shift % bits_per_digit), conversion);
    digits.append(static_cast<std::size_t>(shift / bits_per_digit), '0');
    return digits;
}

std::string format_integer(const PercentFormat::Spec& spec, const Value& v) {
    const Number n = to_number(v, spec.conversion);
    // NaN and infinity have no integer value, so they are refused rather than converted.
    if (!n.is_int && std::isnan(n.d)) throw FormatError("cannot convert float NaN to integer");
    if (!n.is_int && std::isinf(n.d)) throw FormatError("cannot convert float infinity to integer");
    std::string prefix;
    if (spec.alt && spec.conversion == 'x') prefix = "0x";
    if (spec.alt && spec.conversion == 'X') prefix = "0X";
    if (spec.alt && spec.conversion == 'o') prefix = "0o";
    bool negative = false;
    std::string digits;
    if (!n.is_int && std::fabs(n.d) >= TWO_TO_THE_63) {
        // Beyond int64 (and so a whole number): the exact digits of the float's value.
        negative = n.d < 0;
        digits = whole_float_digits(std::fabs(n.d), spec.conversion);
    } else {
        // Within int64 range the cast truncates toward zero: 3.9 gives 3 and -2.5 gives -2.
        const std::int64_t i = n.is_int ? n.i : static_cast<std::int64_t>(n.d);
        negative = i < 0;
        // Magnitude as unsigned, so that the smallest int64 works too.
        const std::uint64_t mag = negative ? (~static_cast<std::uint64_t>(i) + 1) : static_cast<std::uint64_t>(i);
        digits = integer_digits(mag, spec.conversion);
    }
    // Precision is a minimum digit count, and its zeros come after any prefix: "%#.4x" of 255
    // turns "ff" into "00ff", which becomes "0x00ff".
    if (spec.precision >= 0 && digits.size() < static_cast<std::size_t>(spec.precision)) {
        digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    }
    return sign_and_pad(negative, digits, spec, prefix);
}

std::string format_float(const PercentFormat::Spec& spec, const Value& v) {
    const Number n = to_number(v, spec.conversion);
    const double d = n.is_int ? static_cast<double>(n.i) : n.d;
    // NaN and infinity skip printf. Zero fill is switched off so padding is spaces, NaN never gets
    // a minus sign, and F, E and G give upper case.
    if (std::isnan(d) || std::isinf(d)) {
        const bool upper = spec.conversion == 'F' || spec.conversion == 'E' || spec.conversion == 'G';
        std::string body = std::isnan(d) ? "nan" : "inf";
        if (upper) body = std::isnan(d) ? "NAN" : "INF";
        auto s = spec;
        s.zero = false;
        return sign_and_pad(std::signbit(d) && !std::isnan(d), body, s);
    }
    std::string conv = "%";
    if (spec.alt) conv += '#';
    // Builds a C conversion such as "%#.3e", with precision 6 when none is given. Width and sign
    // flags are left out because sign_and_pad applies them to the magnitude; signbit makes -0.0
    // print with a minus.
    conv += '.' + std::to_string(spec.precision >= 0 ? spec.precision : 6) + spec.conversion;
    const double mag = std::fabs(d);
    // The first call only measures the output. The second writes, with a limit of size + 1 so that
    // snprintf's terminating null lands in the slot std::string keeps after its characters.
    const int size = std::snprintf(nullptr, 0, conv.c_str(), mag);
    std::string digits(static_cast<std::size_t>(size), '\0');
    std::snprintf(digits.data(), digits.size() + 1, conv.c_str(), mag);
    return sign_and_pad(std::signbit(d), digits, spec);
}

// Text must be exactly one code point. Integers must lie in 0..0x10FFFF, so 0x100000041 is refused
// rather than wrapped.
std::string format_char(const PercentFormat::Spec& spec, const Value& v) {
    if (v.is_text()) {
        if (text::count_code_points(v.as_text()) != 1) throw FormatError("%c requires an int or a unicode character");
        return pad(v.as_text(), spec);
    }
    if (!v.is_int()) throw FormatError("%c requires an int or a unicode character, not " + v.type_name());
    if (v.as_int() < 0 || v.as_int() > 0x10FFFF) throw FormatError("%c arg not in range(0x110000)");
    const auto cp = static_cast<char32_t>(v.as_int());
    std::string out;
    // A lone surrogate has no UTF-8 form: it shows as the replacement character.
    text::append_utf8(out, text::is_scalar_value(cp) ? cp : text::REPLACEMENT_CHARACTER);
    return pad(out, spec);
}

}  // namespace

// 's' uses str, while 'r' and 'a' use repr. Precision cuts before padding, so "%.3s" of "abcdef"
// gives "abc".
std::string format_value(const PercentFormat::Spec& spec, const Value& value) {
    switch (spec.conversion) {
        case 's':
        case 'r':
        case 'a': {
            std::string s = spec.conversion == 's' ? value.str() : value.repr();
            if (spec.precision >= 0) s = cut(s, static_cast<std::size_t>(spec.precision));
            return pad(std::move(s), spec);
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': return format_integer(spec, value);
        case 'c': return format_char(spec, value);
        default: return format_float(spec, value);
    }
}

// Literal characters and "%%" collect in literal until a conversion starts. Each run is stored as
// a piece just before its conversion, so the pieces keep the order of the source text.
PercentFormat::PercentFormat(std::string_view format) : text_(format) {
    std::string literal;
    std::size_t i = 0;
    const auto fail = [&](const std::string& why) { throw FormatError(why + " in format " + quote_text(format)); };
    bool any_named = false;
    bool any_positional = false;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            literal += c;
            ++i;
            continue;
        }
        ++i;
        // A "%" at the very end of the format is malformed.
        if (i >= format.size()) fail("incomplete format");
        if (format[i] == '%') {
            literal += '%';
            ++i;
            continue;
        }
        Spec spec;
        if (format[i] == '(') {
            // Keys may hold balanced parentheses, as in "%(a(b))s".
            int depth = 1;
            const std::size_t start = ++i;
            while (i < format.size() && depth > 0) {
                if (format[i] == '(') ++depth;
                if (format[i] == ')') --depth;
                ++i;
            }
            if (depth > 0) fail("incomplete format key");
            // The key is the text between the opening parenthesis and its matching closing one,
            // not counting either; i is left just past the closing one.
            spec.key = std::string(format.substr(start, i - start - 1));
            any_named = true;
        } else {
            any_positional = true;
        }
        // Flags may come in any order and may repeat.
        for (; i < format.size(); ++i) {
            const char f = format[i];
            if (f == '-')
                spec.left = true;
            else if (f == '0')
                spec.zero = true;
            else if (f == '+')
                spec.plus = true;
            else if (f == ' ')
                spec.space = true;
            else if (f == '#')
                spec.alt = true;
            else
                break;
        }
        if (i < format.size() && format[i] == '*') fail("'*' widths are not supported");
        // A width or precision beyond the bound is refused here, before it can overflow.
        const auto bounded_number = [&](const char* what) {
            const std::size_t start = i;
            int value = 0;
            while (i < format.size() && is_digit(format[i])) {
                // Digits stop adding once the value passes the bound, so it never goes above 40969
                // and cannot overflow, however many digits follow. The error quotes at most 20 of
                // them, then "...".
                if (value <= MAX_FORMAT_WIDTH) value = value * 10 + (format[i] - '0');
                ++i;
            }
            if (value > MAX_FORMAT_WIDTH) {
                const std::string_view digits = format.substr(start, i - start);
                fail(std::string(what) + " " +
                     (digits.size() > 20 ? std::string(digits.substr(0, 20)) + "..." : std::string(digits)) +
                     " larger than " + std::to_string(MAX_FORMAT_WIDTH));
            }
            return value;
        };
        if (i < format.size() && is_digit(format[i])) spec.width = bounded_number("width");
        if (i < format.size() && format[i] == '.') {
            ++i;
            spec.precision = bounded_number("precision");
        }
        while (i < format.size() && (format[i] == 'h' || format[i] == 'l' || format[i] == 'L')) ++i;
        if (i >= format.size()) fail("incomplete format");
        spec.conversion = format[i++];
        if (conversion_chars().find(spec.conversion) == std::string_view::npos) {
            fail(std::string("unsupported format character '") + spec.conversion + "'");
        }
        if (!literal.empty()) {
            pieces_.push_back(Piece{std::move(literal), {}, false});
            literal.clear();
        }
        pieces_.push_back(Piece{{}, std::move(spec), true});
        // This counts only conversions seen before the first named one; positional_count() reports
        // 0 for a named format, and a mixed format throws below.
        if (!any_named) ++positional_count_;
    }
    if (!literal.empty()) pieces_.push_back(Piece{std::move(literal), {}, false});
    // The check runs after the whole scan, so "%(a)s %s" and "%s %(a)s" both fail.
    if (any_named && any_positional) fail("format requires a mapping");
    named_ = any_named;
}

std::string PercentFormat::render(std::span<const Value> args) const {
    if (named_) {
        // A named format needs exactly one argument, and it must be a mapping.
        if (args.size() != 1 || !args[0].is_mapping()) throw FormatError("format requires a mapping");
        const Mapping& m = args[0].as_mapping();
        return render_fields([&m](std::string_view key) { return m.find(Value(key)); });
    }
    std::string out;
    std::size_t next = 0;
    for (const auto& piece : pieces_) {
        if (!piece.is_spec) {
            out += piece.literal;
            continue;
        }
        // Arguments are used in order. Running out throws partway through, and any left over after
        // the last conversion throw as well.
        if (next >= args.size()) throw FormatError("not enough arguments for format string");
        out += format_value(piece.spec, args[next++]);
    }
    if (next < args.size()) throw FormatError("not all arguments converted during string formatting");
    return out;
}

std::string PercentFormat::render_fields(const FieldLookup& lookup) const {
    std::string out;
    for (const auto& piece : pieces_) {
        if (!piece.is_spec) {
            out += piece.literal;
            continue;
        }
        // A positional format passed here throws at its first conversion.
        if (piece.spec.key.empty()) throw FormatError("format requires a mapping");
        const Value* v = lookup(piece.spec.key);
        if (v == nullptr) throw FormatError("missing field " + quote_text(piece.spec.key));
        out += format_value(piece.spec, *v);
    }
    return out;
}

bool PercentFormat::uses_field(std::string_view name) const {
    for (const auto& piece : pieces_) {
        if (piece.is_spec && piece.spec.key == name) return true;
    }
    return false;
}

// The format is compiled on every call; a caller that renders the same format many times can keep
// a PercentFormat instead.
std::string percent_format(std::string_view format, std::span<const Value> args) {
    return PercentFormat(format).render(args);
}

}  // namespace platform::logging
