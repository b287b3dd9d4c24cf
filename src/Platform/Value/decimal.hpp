#pragma once
#include <string>
#include <string_view>

namespace platform {

/// An exact decimal number kept as its text ("1.10" stays "1.10"), never a binary float.
class Decimal {
public:
    /// Accepts the usual number syntax: optional sign, digits, optional fraction and exponent,
    /// plus "Infinity", "-Infinity" and "NaN". Throws std::invalid_argument otherwise.
    explicit Decimal(std::string_view text);

    /// The number's text in JSON's number syntax, with the digits and exponent as given: a "+"
    /// sign, leading zeros, a bare fraction (".5" is "0.5") and a "." without fraction digits are
    /// written the JSON way; "1.10", "1E2" and "-0.0" stay as they are. The special values keep
    /// their names, which JSON has no form for.
    const std::string& text() const { return text_; }
    double to_double() const;

    friend bool operator==(const Decimal&, const Decimal&) = default;

    /// Whether `text` is a valid decimal literal.
    static bool is_valid(std::string_view text);

private:
    std::string text_;
};

}  // namespace platform
