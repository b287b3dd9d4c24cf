#pragma once
// The few operating-system services the logging facility needs, one source per platform.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <typeinfo>

namespace platform::logging::detail {

/// The operating system's identifier of the calling thread (small on both platforms).
std::uint64_t current_thread_id();
/// The identifier of this process.
int current_process_id();
/// Broken-down local time (or UTC when `utc`) of a time in seconds since the epoch.
std::tm broken_down_time(std::time_t t, bool utc);
/// Seconds since the epoch of a broken-down local time; tm_isdst -1 lets the system decide.
std::time_t local_time_to_epoch(std::tm tm);
/// Readable name of a type, e.g. "std::runtime_error".
std::string type_name(const std::type_info& type);
/// Opens a file by path in a stdio mode ("ab", "wb", "rb", "r+b"); nullptr with errno set on failure.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

}  // namespace platform::logging::detail
