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

Decimal::Decimal(std::string_view text) : text_(text) {
    if (!is_valid(text)) throw std::invalid_argument("invalid decimal literal: '" + text_ + "'");
}

double Decimal::to_double() const { return std::strtod(text_.c_str(), nullptr); }

}  // namespace platform
