/*
 * Makes a file append-only through the Linux inode flag ioctls and clears that flag again on
 * destruction, holding the descriptor open between the two.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Core/Logging/undeletable_file.hpp"

namespace test_support {

UndeletableFile::UndeletableFile(const std::filesystem::path& path) : path_(path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
        (flags |= FS_APPEND_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        failure_ = std::string("cannot make the file append-only: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return;
    }
    handle_ = fd;
}

UndeletableFile::~UndeletableFile() {
    // Nothing to undo when the constructor failed.
    if (handle_ < 0) return;
    const int fd = static_cast<int>(handle_);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // Only the append flag is cleared; the file's other flags stay as they were.
        flags &= ~FS_APPEND_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
}

}  // namespace test_support
