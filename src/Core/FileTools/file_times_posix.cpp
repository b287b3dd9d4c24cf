#include <chrono>

#include "Core/FileTools/file_times.hpp"

namespace core::filetools {

std::int64_t get_file_mtime_ns(const std::filesystem::path& path) {
    const auto file_time = std::filesystem::last_write_time(path);
    const auto sys_time = std::chrono::file_clock::to_sys(file_time);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sys_time.time_since_epoch()).count();
}

void set_file_mtime(const std::filesystem::path& path, const platform::DateTime& when) {
    const std::chrono::sys_time<std::chrono::microseconds> sys{std::chrono::microseconds(when.to_unix_microseconds())};
    // The standard library sets only the modification time (utimensat with the access time
    // omitted on POSIX).
    std::filesystem::last_write_time(path, std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
                                               std::chrono::file_clock::from_sys(sys)));
}

}  // namespace core::filetools
