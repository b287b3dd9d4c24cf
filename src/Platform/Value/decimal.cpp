#include "Platform/Value/decimal.hpp"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace platform {

bool Decimal::is_valid(std::string_view t) {
    if (t == "Infinity" || t == "-Infinity" || t == "NaN") return true;
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        return i - start;
    };
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t n = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        n += digits();
    }
    if (n == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        if (digits() == 0) return false;
    }
    return i == t.size();
}

namespace {

// The literal in the number syntax of JSON, which every writer can take as it is, with the same
// digits and exponent: no "+" sign, no leading zeros, a "0" before a bare fraction, no "." without
// fraction digits. ".5" is "0.5", "+007.50" is "7.50", "5.e3" is "5e3"; "1E2" and "1.10" stay.
std::string json_number_form(std::string_view t) {
    std::string out;
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') {
        if (t[i] == '-') out += '-';
        ++i;
    }
    const std::size_t int_start = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    std::string_view int_part = t.substr(int_start, i - int_start);
    while (int_part.size() > 1 && int_part.front() == '0') int_part.remove_prefix(1);
    out += int_part.empty() ? std::string_view("0") : int_part;
    if (i < t.size() && t[i] == '.') {
        const std::size_t frac_start = ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        if (i > frac_start) out.append(".").append(t.substr(frac_start, i - frac_start));
    }
    out += t.substr(i);  // the exponent, already in JSON's form
    return out;
}

}  // namespace

Decimal::Decimal(std::string_view text) {
    if (!is_valid(text)) throw std::invalid_argument("invalid decimal literal: '" + std::string(text) + "'");
    text_ = text == "Infinity" || text == "-Infinity" || text == "NaN" ? std::string(text) : json_number_form(text);
}

double Decimal::to_double() const { return std::strtod(text_.c_str(), nullptr); }

}  // namespace platform
