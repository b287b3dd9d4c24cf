#pragma once
// The machine's clock zone: broken-down times, local times as instants, the local offset.
#include <cstdint>
#include <ctime>
#include <optional>

namespace platform::os {

/// Broken-down local time (or UTC when `utc`) of `t` seconds since the epoch.
std::tm broken_down_time(std::time_t t, bool utc);

/// Seconds since the epoch of the broken-down local time `tm` (fields out of their range are
/// carried over, as a calendar does; tm_isdst -1 lets the system decide, so an hour skipped or
/// repeated by a daylight-saving change is resolved by the system). Nothing for a local time
/// the system cannot convert: the C run-time on Windows converts only the years 1970 to 3000.
std::optional<std::int64_t> local_time_to_epoch(std::tm tm);

/// The local time zone's offset from UTC, in seconds, at the instant `unix_seconds`.
int local_utc_offset_at(std::int64_t unix_seconds);

}  // namespace platform::os
