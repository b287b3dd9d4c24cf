/*
 * Converts `AppVersion` to and from the text "MAJOR.MINOR[ PATCH]". `full` omits an empty patch.
 * `parse_app_version` splits at the first blank and reads each number strictly, throwing
 * `invalid_argument` for anything else.
 */
#include "kelomanager/app_version.hpp"

#include <charconv>
#include <stdexcept>

namespace kelomanager {

std::string AppVersion::full() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor);
    // An empty patch counts as none, so parsing "3.1 " gives patch "" and `full` writes it back as
    // "3.1".
    if (patch && !patch->empty()) text += " " + *patch;
    return text;
}

AppVersion parse_app_version(const std::string& text) {
    const auto bad = [&] {
        return std::invalid_argument("Invalid version '" + text + "': expected MAJOR.MINOR[ PATCH]");
    };
    // Only the first blank splits, so "3.1 b2 final" gives patch "b2 final".
    const std::size_t blank = text.find(' ');
    const std::string numbers = text.substr(0, blank);
    const std::size_t dot = numbers.find('.');
    if (dot == std::string::npos) throw bad();
    AppVersion version;
    const auto read = [&](std::string_view digits, std::int64_t& out) {
        // `from_chars` would accept a leading minus, so signs are rejected here; "3.-1" fails at
        // this check.
        if (digits.empty() || digits.front() == '-' || digits.front() == '+') throw bad();
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        // Overflow sets `ec`, and trailing text fails the end check, so "3.1x" and "3.1.2" (minor
        // "1.2") both throw.
        if (ec != std::errc() || end != digits.data() + digits.size()) throw bad();
    };
    read(std::string_view(numbers).substr(0, dot), version.major);
    read(std::string_view(numbers).substr(dot + 1), version.minor);
    if (blank != std::string::npos) version.patch = text.substr(blank + 1);
    return version;
}

}  // namespace kelomanager
