/*
 * Parses option values read from environment variables: booleans from words and 64-bit integers
 * from decimal text. Variables are looked up through a reader that tests can replace. A bad value
 * becomes a user error that is logged on the "vq" logger before it is thrown. Callers such as
 * parse_env_var run a parser and send its std::invalid_argument to raise_bad_env_value.
 */
#include "velkor/detail/vq/env_options.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "Core/errors.hpp"
#include "Platform/Value/value.hpp"
#include "velkor/detail/vq/errors.hpp"
#include "velkor/detail/vq/logger.hpp"

namespace vq {
namespace {

// Each byte goes through unsigned char, so bytes above 0x7F are never passed to std::tolower as
// negative values.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// Values are checked as bool, then null, then text. A value of any other kind, or a word with
// surrounding blanks such as " yes", throws.
std::optional<bool> bool_option(const platform::Value& value) {
    if (value.is_bool()) return value.as_bool();
    if (value.is_null()) return std::nullopt;
    if (value.is_text()) {
        const std::string word = lower(value.as_text());
        if (word == "1" || word == "on" || word == "yes" || word == "true") return true;
        if (word == "0" || word == "no" || word == "off" || word == "false") return false;
    }
    throw std::invalid_argument("not a boolean: " + value.repr());
}

// Blanks are trimmed from both ends before the sign and digits are read. So " -12 " gives -12,
// while "", "-", "+" and "1 2" throw.
std::int64_t int_option(const std::string& text) {
    const auto is_blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    std::size_t i = begin;
    const bool negative = i < end && text[i] == '-';
    if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == end) throw std::invalid_argument("not an integer: " + text);
    // Accumulated as a negative number so that the smallest 64-bit value fits.
    std::int64_t value = 0;
    constexpr std::int64_t LOWEST = std::numeric_limits<std::int64_t>::min();
    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') throw std::invalid_argument("not an integer: " + text);
        const int digit = c - '0';
        // This check keeps value * 10 - digit at or above the lowest value. Both sides are
        // negative, and division truncating toward zero rounds the bound up, so the test is exact.
        // "-9223372036854775808" just fits, and one more digit throws.
        if (value < (LOWEST + digit) / 10) throw std::invalid_argument("integer out of range: " + text);
        value = value * 10 - digit;
    }
    if (!negative) {
        // "9223372036854775808" reaches the lowest value like its negative, but it has no positive
        // counterpart, so it is rejected here.
        if (value == LOWEST) throw std::invalid_argument("integer out of range: " + text);
        value = -value;
    }
    return value;
}

namespace {

// The reader is created empty on first use and shared by every later call.
EnvReader& env_reader() {
    static EnvReader reader;
    return reader;
}

}  // namespace

void set_env_reader_for_tests(EnvReader reader) { env_reader() = std::move(reader); }

std::optional<std::string> env_value(const std::string& name) {
    // A non-empty reader wins outright, and its answer, including std::nullopt, is returned
    // without consulting the process environment.
    if (const EnvReader& reader = env_reader()) return reader(name);
    const char* raw = std::getenv(name.c_str());
    if (!raw) return std::nullopt;
    return std::string(raw);
}

// For example, name X, type int and raw abc give "Bad value of X environment variable: expected
// int but got 'abc'."
std::string bad_env_value_message(std::string_view name, std::string_view type_name, std::string_view raw) {
    std::string message = "Bad value of ";
    message.append(name).append(" environment variable: expected ").append(type_name).append(" but got '");
    message.append(raw).append("'.");
    return message;
}

void raise_bad_env_value(std::string_view name, std::string_view type_name, std::string_view raw) {
    // error logs the message and returns the exception without throwing it, so rethrowing it here
    // makes this function never return.
    std::rethrow_exception(error<core::UserError>(vq_logger(), bad_env_value_message(name, type_name, raw)));
}

}  // namespace vq
