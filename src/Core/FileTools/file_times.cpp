#include "Core/FileTools/file_times.hpp"

#include <chrono>

namespace core::filetools {

namespace {
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
}  // namespace

platform::DateTime time_ns_to_utc_datetime(std::int64_t ns) {
    // Flooring to whole microseconds is the same as flooring to seconds and then cutting the
    // non-negative nanosecond remainder down to microseconds.
    return platform::DateTime::from_unix_microseconds(floor_div(ns, 1000), 0);
}

std::int64_t get_file_mtime_ns(const std::filesystem::path& path) {
    const auto file_time = std::filesystem::last_write_time(path);
    const auto sys_time = std::chrono::file_clock::to_sys(file_time);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sys_time.time_since_epoch()).count();
}

platform::DateTime get_file_utc_mtime(const std::filesystem::path& path) {
    return time_ns_to_utc_datetime(get_file_mtime_ns(path));
}

void set_file_mtime(const std::filesystem::path& path, const platform::DateTime& when) {
    const std::chrono::sys_time<std::chrono::microseconds> sys{std::chrono::microseconds(when.to_unix_microseconds())};
    // The standard library sets only the modification time (utimensat with the access time
    // omitted on POSIX, SetFileTime on Windows).
    std::filesystem::last_write_time(
        path, std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
                  std::chrono::file_clock::from_sys(sys)));
}

}  // namespace core::filetools
