/*
 * Reads POSIX modification times through stat's st_mtim and writes them with utimensat, keeping
 * full nanoseconds and 64-bit seconds throughout.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <limits>

#include "Platform/Os/file_error.hpp"
#include "Platform/Os/file_times.hpp"

namespace platform::os {

FileTime read_file_mtime(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) detail::throw_last_file_error("cannot read file times", path);
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

void write_file_mtime(const std::filesystem::path& path, FileTime when) {
    // A FileTime's int64 seconds may not fit a narrower time_t. Such a value is refused with
    // EOVERFLOW instead of being cut short by the cast below.
    if (when.seconds > std::numeric_limits<std::time_t>::max() ||
        when.seconds < std::numeric_limits<std::time_t>::min())
        detail::throw_file_error("cannot set a modification time beyond this system's time_t", path, EOVERFLOW);
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;  // the access time stays as it is
    times[1].tv_sec = static_cast<std::time_t>(when.seconds);
    times[1].tv_nsec = static_cast<long>(when.nanoseconds);
    // Flag 0 follows symbolic links, as the stat in read_file_mtime does.
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        detail::throw_last_file_error("cannot set file times", path);
}

}  // namespace platform::os
