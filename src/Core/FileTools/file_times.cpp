#include "Core/FileTools/file_times.hpp"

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

platform::DateTime get_file_utc_mtime(const std::filesystem::path& path) {
    return time_ns_to_utc_datetime(get_file_mtime_ns(path));
}

}  // namespace core::filetools
