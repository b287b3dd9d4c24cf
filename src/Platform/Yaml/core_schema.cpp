/*
 * Classifies and converts YAML plain scalars by the core schema. core_type tries its predicates in
 * a fixed order (null, bool, int, float, then str). resolve_as uses the same predicates to check a
 * tagged scalar before converting it, and resolve_plain joins the two. Integers are accumulated by
 * hand with an overflow check that throws IntegerRangeError. Floats go through std::from_chars,
 * with out-of-range results turned into infinity or zero.
 */
#include "Platform/Yaml/core_schema.hpp"
#include "Platform/Value/value.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform::yaml {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

template <class Pred>
bool all_of_nonempty(std::string_view s, Pred pred) {
    // Empty input fails, so a prefix such as "0x" with no digits after it is not a number.
    if (s.empty()) return false;
    for (const char c : s) {
        if (!pred(c)) return false;
    }
    return true;
}

bool one_of(std::string_view s, std::string_view a, std::string_view b, std::string_view c) {
    return s == a || s == b || s == c;
}

std::string_view without_sign(std::string_view s) {
    // Removes one sign only, so "--1" becomes "-1", which then fails every digit check.
    return !s.empty() && (s[0] == '-' || s[0] == '+') ? s.substr(1) : s;
}

bool is_null(std::string_view s) { return s.empty() || s == "~" || one_of(s, "null", "Null", "NULL"); }
bool is_true(std::string_view s) { return one_of(s, "true", "True", "TRUE"); }
bool is_false(std::string_view s) { return one_of(s, "false", "False", "FALSE"); }

bool is_decimal_int(std::string_view s) { return all_of_nonempty(without_sign(s), is_digit); }
// Only lower-case prefixes count, and no sign may come before them, so "0X1F" and "-0x1" stay
// texts.
bool is_octal_int(std::string_view s) { return s.starts_with("0o") && all_of_nonempty(s.substr(2), is_octal); }
bool is_hex_int(std::string_view s) { return s.starts_with("0x") && all_of_nonempty(s.substr(2), is_hex); }

// Infinity may carry a sign; is_nan accepts none.
bool is_infinity(std::string_view s) { return one_of(without_sign(s), ".inf", ".Inf", ".INF"); }
bool is_nan(std::string_view s) { return one_of(s, ".nan", ".NaN", ".NAN"); }

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool is_decimal_float(std::string_view s) {
    s = without_sign(s);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && is_digit(s[i])) ++i;
        return i - from;
    };
    // whole counts the digits before a point. A point needs digits on at least one side, so "."
    // fails while ".5" and "5." pass.
    const std::size_t whole = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t fraction = digits();
        if (whole == 0 && fraction == 0) return false;
    } else if (whole == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        // An exponent needs a digit after its optional sign, so "1e" fails. "e3" already failed
        // above because whole is 0.
        if (digits() == 0) return false;
    }
    // A leftover character, such as the second point of "1.2.3", rejects the text.
    return i == s.size();
}

Value to_int(std::string_view s) {
    bool negative = false;
    int base = 10;
    std::string_view digits = s;
    // Octal and hex take no sign, so negative stays false for them.
    if (is_octal_int(s)) {
        base = 8;
        digits = s.substr(2);
    } else if (is_hex_int(s)) {
        base = 16;
        digits = s.substr(2);
    } else {
        negative = !s.empty() && s[0] == '-';
        digits = without_sign(s);
    }
    // Accumulated as a negative number, whose range includes the minimum.
    std::int64_t value = 0;
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    for (const char c : digits) {
        const int d = is_digit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
        // Reading "922337203685477580" leaves value at -922337203685477580. A final 8 gives (MIN +
        // 8) / 10 = -922337203685477580, which is not less, so value becomes exactly MIN. A final
        // 9 gives -922337203685477579, because division truncates toward zero, and so it throws.
        if (value < (MIN + d) / base) throw IntegerRangeError("integer " + std::string(s) + " beyond the 64-bit range");
        value = value * base - d;
    }
    if (negative) return Value(value);
    // MIN has no positive counterpart, so "9223372036854775808" is refused here, while
    // "-9223372036854775808" was returned above.
    if (value == MIN) throw IntegerRangeError("integer " + std::string(s) + " beyond the 64-bit range");
    return Value(-value);
}

double to_float(std::string_view s) {
    if (is_nan(s)) return std::numeric_limits<double>::quiet_NaN();
    const bool negative = !s.empty() && s[0] == '-';
    const std::string_view unsigned_text = without_sign(s);
    if (is_infinity(s))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    double value = 0;
    // from_chars does not accept a leading '+', so it gets the text without its sign, and the sign
    // is applied at the end.
    const auto [end, ec] = std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero: the magnitude is the count of whole digits
        // (leading zeros aside) plus the exponent.
        const std::size_t exponent_at = unsigned_text.find_first_of("eE");
        const std::string_view mantissa = unsigned_text.substr(0, exponent_at);
        const std::string_view whole = mantissa.substr(0, mantissa.find('.'));
        const std::size_t first_nonzero = whole.find_first_not_of('0');
        // "1e400" has whole part "1", so its magnitude is 1 + 1000000 and it becomes infinity.
        // "1e-400" gets 1 - 1000000 and becomes 0. Only the exponent's sign is read, never its
        // digits.
        long long magnitude =
            first_nonzero == std::string_view::npos ? 0 : static_cast<long long>(whole.size() - first_nonzero);
        if (exponent_at != std::string_view::npos) {
            const std::string_view exponent = unsigned_text.substr(exponent_at + 1);
            magnitude += exponent.starts_with('-') ? -1000000 : 1000000;  // far beyond any double
        }
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace

CoreType core_type(std::string_view s) {
    // Order matters: "" is null before anything else, and "1" matches the int predicates before
    // the float predicate, which also accepts it.
    if (is_null(s)) return CoreType::Null;
    if (is_true(s) || is_false(s)) return CoreType::Bool;
    if (is_decimal_int(s) || is_octal_int(s) || is_hex_int(s)) return CoreType::Int;
    if (is_decimal_float(s) || is_infinity(s) || is_nan(s)) return CoreType::Float;
    return CoreType::Str;
}

std::optional<Value> resolve_as(CoreType type, std::string_view text) {
    switch (type) {
        // Every text is a valid str, so an explicit str tag never fails.
        case CoreType::Str: return Value(text);
        case CoreType::Null:
            if (!is_null(text)) return std::nullopt;
            return Value();
        case CoreType::Bool:
            if (is_true(text)) return Value(true);
            if (is_false(text)) return Value(false);
            return std::nullopt;
        case CoreType::Int:
            if (core_type(text) != CoreType::Int) return std::nullopt;
            return to_int(text);
        case CoreType::Float: {
            const CoreType found = core_type(text);
            if (found != CoreType::Float && found != CoreType::Int) return std::nullopt;
            // An int text is also a float ("12" becomes 12.0), except octal and hex, which
            // to_float does not parse.
            if (found == CoreType::Int && (is_octal_int(text) || is_hex_int(text))) return std::nullopt;
            return Value(to_float(text));
        }
    }
    return std::nullopt;
}

// resolve_as returns a value for any text of the type core_type itself chose, so the optional is
// dereferenced directly. Out-of-range integers still throw.
Value resolve_plain(std::string_view plain) { return *resolve_as(core_type(plain), plain); }

}  // namespace platform::yaml
