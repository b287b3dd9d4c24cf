#pragma once
// Joining words with a separate last separator ("a, b and c") and counting nouns.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Value/value.hpp"

namespace core::texttools {

/// The items' text forms joined by `sep`, except that the last two are joined by `last_sep`
/// (the separator itself when not given). No items give "", one item its text form alone.
/// Separators are used exactly as given.
std::string join(std::string_view sep, const platform::List& items,
                 std::optional<std::string_view> last_sep = std::nullopt);
std::string join(std::string_view sep, std::span<const std::string> items,
                 std::optional<std::string_view> last_sep = std::nullopt);

/// Another name of `join`.
std::string join_str(std::string_view sep, const platform::List& items,
                     std::optional<std::string_view> last_sep = std::nullopt);
std::string join_str(std::string_view sep, std::span<const std::string> items,
                     std::optional<std::string_view> last_sep = std::nullopt);

/// A noun ending in "y" loses the "y" and takes "ies" ("day" -> "daies"); any other takes "s".
std::string make_plural(std::string_view singular);

/// `singular` when count is exactly 1, otherwise `plural` (default `make_plural(singular)`),
/// also for 0 and negative counts.
std::string noun_count_form(std::int64_t count, std::string_view singular,
                            std::optional<std::string_view> plural = std::nullopt);

}  // namespace core::texttools
