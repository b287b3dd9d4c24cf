/*
 * Sets a directory's modification time with utimensat, rejecting out-of-range input before the
 * call and reporting any failure as a filesystem_error that carries the errno in the generic
 * category.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "Core/FileTools/dir_mtime.hpp"

namespace core::filetools {

void set_dir_mtime(const std::filesystem::path& path, std::int64_t seconds, std::uint32_t nanoseconds) {
    struct timespec times[2]{};
    // UTIME_OMIT leaves the access time unchanged.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(nanoseconds);
    int error = 0;
    // The round trip catches seconds that a narrower time_t would cut short.
    if (nanoseconds >= 1000000000u || static_cast<std::int64_t>(times[1].tv_sec) != seconds)
        error = EINVAL;
    else if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno;
    if (error)
        throw std::filesystem::filesystem_error("cannot set directory time", path,
                                                std::error_code(error, std::generic_category()));
}

}  // namespace core::filetools
