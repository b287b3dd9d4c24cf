/*
 * Converts manifest date-times to instants, taking one without an offset as this machine's local
 * time, and sets a file's modification time from such an instant.
 */
#include "kelomanager/local_time.hpp"

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "Core/FileTools/file_times.hpp"
#include "Platform/Os/local_time.hpp"

namespace kelomanager {

int current_local_utc_offset() {
    const auto now = std::chrono::system_clock::now();
    return platform::os::local_utc_offset_at(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

std::int64_t instant_of(const platform::DateTime& when) {
    // Any offset that is present, zero included, gives the exact instant without consulting the
    // local time zone.
    if (when.utc_offset_seconds) return when.to_unix_microseconds();
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    // -1 lets the system decide whether daylight saving applies.
    tm.tm_isdst = -1;
    const std::optional<std::int64_t> seconds = platform::os::local_time_to_epoch(tm);
    if (!seconds) throw std::out_of_range("the local time " + when.str() + " is outside what this system converts");
    // The whole seconds come from the system's conversion; the microseconds are added unchanged.
    return *seconds * 1000000 + when.microsecond;
}

void set_file_mtime(const std::filesystem::path& path, const platform::DateTime& when) {
    std::int64_t instant = 0;
    try {
        instant = instant_of(when);
    } catch (const std::out_of_range& e) {
        // A time the system cannot convert becomes a file error on this path with value_too_large,
        // the code the tests expect.
        throw std::filesystem::filesystem_error(e.what(), path, std::make_error_code(std::errc::value_too_large));
    }
    // The instant is passed on as UTC, offset 0.
    core::filetools::set_file_utc_mtime(path, platform::DateTime::from_unix_microseconds(instant, 0));
}

}  // namespace kelomanager
