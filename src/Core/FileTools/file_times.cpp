#include "Core/FileTools/file_times.hpp"

#include <limits>
#include <string>
#include <system_error>

#include "Platform/Os/file_times.hpp"

namespace core::filetools {

namespace {

constexpr std::int64_t MICROSECONDS_PER_SECOND = 1000000;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

[[noreturn]] void throw_out_of_range(const std::string& what, const std::filesystem::path& path) {
    throw std::filesystem::filesystem_error(what, path, std::make_error_code(std::errc::value_too_large));
}

// Microseconds since the epoch of a file time; the seconds a file system can hold go far beyond
// what 64 bits of microseconds count (about 292000 years either side).
std::int64_t microseconds_of(const platform::os::FileTime& t, const std::filesystem::path& path) {
    constexpr std::int64_t LIMIT = std::numeric_limits<std::int64_t>::max() / MICROSECONDS_PER_SECOND - 1;
    if (t.seconds > LIMIT || t.seconds < -LIMIT)
        throw_out_of_range("modification time of " + std::to_string(t.seconds) + " seconds is out of range", path);
    return t.seconds * MICROSECONDS_PER_SECOND + t.nanoseconds / 1000;
}

}  // namespace

platform::DateTime time_ns_to_utc_datetime(std::int64_t ns) {
    // Flooring to whole microseconds is the same as flooring to seconds and then cutting the
    // non-negative nanosecond remainder down to microseconds.
    return platform::DateTime::from_unix_microseconds(floor_div(ns, 1000), 0);
}

std::int64_t get_file_mtime_ns(const std::filesystem::path& path) {
    const platform::os::FileTime t = platform::os::read_file_mtime(path);
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    if (t.seconds > (MAX - t.nanoseconds) / NANOSECONDS_PER_SECOND || t.seconds < MIN / NANOSECONDS_PER_SECOND)
        throw_out_of_range("modification time beyond the years 1677 to 2262 of a nanosecond count", path);
    return t.seconds * NANOSECONDS_PER_SECOND + t.nanoseconds;
}

platform::DateTime get_file_utc_mtime(const std::filesystem::path& path) {
    return platform::DateTime::from_unix_microseconds(microseconds_of(platform::os::read_file_mtime(path), path), 0);
}

void set_file_utc_mtime(const std::filesystem::path& path, const platform::DateTime& when) {
    const std::int64_t us = when.to_unix_microseconds();
    const std::int64_t seconds = floor_div(us, MICROSECONDS_PER_SECOND);
    platform::os::write_file_mtime(path, {seconds, (us - seconds * MICROSECONDS_PER_SECOND) * 1000});
    // File systems keep a narrower range than the call takes (ext4: 1901 to 2446) and clamp a
    // time outside it without an error: only reading it back tells.
    const std::int64_t kept = microseconds_of(platform::os::read_file_mtime(path), path);
    const std::int64_t difference = kept > us ? kept - us : us - kept;
    if (difference >= 2 * MICROSECONDS_PER_SECOND) {
        throw_out_of_range("cannot set the modification time to " +
                               platform::DateTime::from_unix_microseconds(us, 0).str() + ": the file system keeps " +
                               platform::DateTime::from_unix_microseconds(kept, 0).str(),
                           path);
    }
}

}  // namespace core::filetools
