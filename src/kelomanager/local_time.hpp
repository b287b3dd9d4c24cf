#pragma once
// The machine's local time zone, as the manifests need it.
#include <cstdint>
#include <ctime>

#include "Platform/Value/date_time.hpp"

namespace kelomanager {

/// The local time zone's offset from UTC, in seconds, at the instant `unix_seconds`.
int local_utc_offset_at(std::int64_t unix_seconds);

/// The local time zone's offset from UTC now.
int current_local_utc_offset();

/// Microseconds since the epoch of `when`: its own instant when it has an offset, otherwise
/// the instant it names as a local time of this machine (an hour skipped or repeated by a
/// daylight-saving change is resolved by the system). Throws std::out_of_range for a local time
/// the system cannot convert.
std::int64_t instant_of(const platform::DateTime& when);

namespace detail {
/// Broken-down local time of `t` (one source per platform).
std::tm local_broken_down_time(std::time_t t);
}  // namespace detail

}  // namespace kelomanager
