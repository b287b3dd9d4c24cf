#pragma once
// File modification times as time-zone-aware UTC dates and times with microsecond precision.
#include <cstdint>
#include <filesystem>

#include "Platform/Value/date_time.hpp"

namespace core::filetools {

inline constexpr std::int64_t NANOSECONDS_PER_SECOND = 1000000000;

/// The UTC date and time (utc_offset 0) of `ns` nanoseconds since 1970-01-01 00:00:00 UTC, with
/// the sub-microsecond part cut off, never rounded up; counts before 1970 floor the same way.
platform::DateTime time_ns_to_utc_datetime(std::int64_t ns);

/// The modification time of `path` in nanoseconds since the epoch (symbolic links followed).
/// Throws std::filesystem::filesystem_error, also for a time outside the years 1677 to 2262
/// that 64 bits of nanoseconds hold.
std::int64_t get_file_mtime_ns(const std::filesystem::path& path);

/// `time_ns_to_utc_datetime` of the modification time of `path` (symbolic links followed), for
/// any time the file system holds. Throws std::filesystem::filesystem_error.
platform::DateTime get_file_utc_mtime(const std::filesystem::path& path);

/// Sets the modification time of `path` to `when` (a naive value counts as UTC), to the
/// microsecond, leaving the access time as it is, and reads it back. Throws
/// std::filesystem::filesystem_error when the time cannot be set, or when the file system keeps
/// another time (one outside the range it holds); a file system that keeps coarser times
/// (FAT: two seconds) may keep the time less than two seconds away.
void set_file_utc_mtime(const std::filesystem::path& path, const platform::DateTime& when);

}  // namespace core::filetools
