#pragma once
// A file's modification time as the operating system keeps it, without any conversion through
// a nanosecond count, which holds only the years 1677 to 2262.
#include <cstdint>
#include <filesystem>

namespace platform::os {

/// A file time: whole seconds since the epoch (floored) and the nanoseconds after them
/// (0 to 999999999).
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

/// The modification time of `path`, symbolic links followed. Throws
/// std::filesystem::filesystem_error.
FileTime read_file_mtime(const std::filesystem::path& path);

/// Sets the modification time of `path` (symbolic links followed), leaving its access time as
/// it is. Throws std::filesystem::filesystem_error, also for a time the system's call cannot
/// take. A file system may keep another time than the one set without an error: read it back.
void write_file_mtime(const std::filesystem::path& path, FileTime when);

}  // namespace platform::os
