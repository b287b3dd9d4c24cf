#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Value/value_fwd.hpp"

namespace platform::logging {

/// The standard levels; any integer between them is a level too.
inline constexpr int NOTSET = 0;
inline constexpr int DEBUG = 10;
inline constexpr int INFO = 20;
inline constexpr int WARNING = 30;
inline constexpr int ERROR = 40;
inline constexpr int CRITICAL = 50;

/// Name of a level: "DEBUG" ... for the standard ones (and names added by `add_level_name`),
/// "Level N" for any other number.
std::string level_name(int level);
/// The number of a level name ("WARN" and "FATAL" included), or nothing when unknown.
std::optional<int> level_number(std::string_view name);
/// Registers a name for a level number (both directions).
void add_level_name(int level, std::string name);
/// A level given as an integer or as a known name; throws std::invalid_argument otherwise
/// ("Unknown level: 'X'").
int check_level(const Value& level);

}  // namespace platform::logging
