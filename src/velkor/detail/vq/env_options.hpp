#pragma once
// Reading options from environment variables: word and number parsers, and the one place that
// turns a bad value into a user error.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Value/value_fwd.hpp"

namespace vq {

/// A boolean given as a value: a bool is returned unchanged, null gives nothing, a text whose
/// lower-case form is "1", "on", "yes" or "true" gives true, "0", "no", "off" or "false" gives
/// false. Anything else throws std::invalid_argument.
std::optional<bool> bool_option(const platform::Value& value);

/// A decimal integer with an optional sign; surrounding blanks are ignored, no range check
/// beyond 64 bits. Anything else throws std::invalid_argument.
std::int64_t int_option(const std::string& text);

/// The raw value of an environment variable, nothing when it is not set.
std::optional<std::string> env_value(const std::string& name);

/// Reads variables for `env_value`.
using EnvReader = std::function<std::optional<std::string>(const std::string& name)>;
/// Replaces the reader of `env_value`; an empty function restores the process environment
/// (tests only).
void set_env_reader_for_tests(EnvReader reader);

/// The message of a bad environment value: "Bad value of NAME environment variable: expected
/// TYPE but got 'RAW'."
std::string bad_env_value_message(std::string_view name, std::string_view type_name, std::string_view raw);

/// Logs the message at ERROR on the "vq" logger (no stack) and throws core::UserError with it.
[[noreturn]] void raise_bad_env_value(std::string_view name, std::string_view type_name, std::string_view raw);

/// Applies `parse` to the raw value of the variable `name` (nothing when it is not set). When
/// the parse throws std::invalid_argument (a value error), the bad-value message is logged at
/// ERROR on the "vq" logger and core::UserError is thrown with it; the value error is dropped.
template <class Result>
Result parse_env_var(const std::function<Result(const std::optional<std::string>&)>& parse, std::string_view type_name,
                     std::string_view name, const std::optional<std::string>& raw) {
    try {
        return parse(raw);
    } catch (const std::invalid_argument&) {
        raise_bad_env_value(name, type_name, raw ? std::string_view(*raw) : std::string_view("None"));
    }
}

/// The first argument that holds a value (a false boolean holds one), or nothing.
template <class T>
std::optional<T> first_not_none() {
    return std::nullopt;
}
template <class T, class... Rest>
std::optional<T> first_not_none(const std::optional<T>& first, const Rest&... rest) {
    if (first) return first;
    return first_not_none<T>(rest...);
}

}  // namespace vq
