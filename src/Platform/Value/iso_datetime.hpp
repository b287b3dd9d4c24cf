#pragma once
// Date-times read from their ISO 8601 text.
#include <optional>
#include <string_view>

#include "Platform/Value/date_time.hpp"

namespace platform {

/// An ISO 8601 date-time: YYYY-MM-DD or YYYYMMDD, one separator character, HH:MM, HH:MM:SS or
/// HH:MM:SS.fraction (cut to microseconds), optional zone "Z", +HH:MM, +HHMM or +HH; without a
/// zone, a naive time. A date alone is midnight. Nothing for any other text, or a date or time
/// out of range.
std::optional<DateTime> parse_iso_datetime(std::string_view text);

}  // namespace platform
