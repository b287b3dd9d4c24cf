#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "Core/FileTools/new_file.hpp"

namespace core::filetools {

namespace {
[[noreturn]] void throw_file_error(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}
}  // namespace

NewFile::NewFile(std::filesystem::path path, unsigned mode) : path_(std::move(path)) {
    // O_NOFOLLOW as well: with O_EXCL a link already fails, this says so for any system.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = -1;
    do {
        fd = ::open(path_.c_str(), flags, static_cast<mode_t>(mode & 07777));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw_file_error("cannot create file", path_, errno);
    handle_ = fd;
}

NewFile::~NewFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    if (!keep_) ::unlink(path_.c_str());
}

void NewFile::write(std::span<const std::byte> data) {
    while (!data.empty()) {
        const ssize_t n = ::write(static_cast<int>(handle_), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_file_error("cannot write file", path_, errno);
        }
        // A write that takes nothing would loop for ever; the system gives no reason, a full disk is the one case
        // known.
        if (n == 0) throw_file_error("cannot write file", path_, ENOSPC);
        data = data.subspan(static_cast<std::size_t>(n));
    }
}

void NewFile::set_mtime(std::int64_t seconds, std::uint32_t nanoseconds) {
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(nanoseconds);
    if (nanoseconds >= 1000000000u || static_cast<std::int64_t>(times[1].tv_sec) != seconds)
        throw_file_error("cannot set file time", path_, EINVAL);
    if (::futimens(static_cast<int>(handle_), times) != 0) throw_file_error("cannot set file time", path_, errno);
}

void NewFile::close() {
    if (handle_ < 0) return;
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    // No retry on EINTR: the descriptor is released whatever close() answers.
    if (::close(fd) != 0 && errno != EINTR) throw_file_error("cannot close file", path_, errno);
}

}  // namespace core::filetools
