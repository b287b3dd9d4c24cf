#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "Core/FileTools/lock_file.hpp"
#include "Platform/Os/file_error.hpp"

namespace core::filetools {

namespace {
[[noreturn]] void throw_lock_error(const std::filesystem::path& path, int error) {
    platform::os::detail::throw_file_error("cannot lock", path, error);
}

int open_lock_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // flock needs no write access: a lock file made by another user serves as it is.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}
}  // namespace

std::optional<LockFile> LockFile::try_lock(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = open_lock_file(path);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw_lock_error(path, errno);
    // flock locks belong to the open file description, so a second open in this process is
    // refused like another process; they are never inherited past exec (O_CLOEXEC).
    int r = -1;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return std::nullopt;
        throw_lock_error(path, error);
    }
    return LockFile(fd);
}

void LockFile::release() noexcept {
    if (handle_ < 0) return;
    // Closing the only descriptor releases the lock.
    ::close(static_cast<int>(handle_));
    handle_ = -1;
}

}  // namespace core::filetools
