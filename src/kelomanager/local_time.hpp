#pragma once
// The machine's local time zone, as the manifests need it.
#include <cstdint>
#include <filesystem>

#include "Platform/Value/date_time.hpp"

namespace kelomanager {

/// The local time zone's offset from UTC now.
int current_local_utc_offset();

/// Microseconds since the epoch of `when`: its own instant when it has an offset, otherwise
/// the instant it names as a local time of this machine (an hour skipped or repeated by a
/// daylight-saving change is resolved by the system). Throws std::out_of_range for a local time
/// the system cannot convert.
std::int64_t instant_of(const platform::DateTime& when);

/// Sets the file's modification time to the instant `when` names, keeping its access time. A
/// naive `when` is a local time of this machine. Throws std::filesystem::filesystem_error, also
/// when the time cannot be converted or the file system does not keep it (never a silently
/// different time).
void set_file_mtime(const std::filesystem::path& path, const platform::DateTime& when);

}  // namespace kelomanager
