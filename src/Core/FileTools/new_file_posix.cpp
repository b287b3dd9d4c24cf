#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/new_file.hpp"
#include "Platform/Os/file_error.hpp"
#include "Platform/Value/date_time.hpp"

namespace core::filetools {

namespace {
using platform::os::detail::throw_file_error;
using platform::os::detail::throw_last_file_error;

// O_NOFOLLOW as well: with O_EXCL a link already fails, this says so for any system.
constexpr int CREATE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

int create_at(int dir, const char* name, unsigned mode) {
    int fd = -1;
    do {
        fd = ::openat(dir, name, CREATE_FLAGS, static_cast<mode_t>(mode & 07777));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A time for a message; seconds beyond what microseconds count are shown as seconds.
std::string time_text(std::int64_t seconds, std::int64_t nanoseconds) {
    if (seconds > 9000000000000 || seconds < -9000000000000) return std::to_string(seconds) + " seconds";
    return platform::DateTime::from_unix_microseconds(seconds * 1000000 + nanoseconds / 1000, 0).str();
}
}  // namespace

NewFile::NewFile(std::filesystem::path path, unsigned mode) : path_(std::move(path)) {
    const int fd = create_at(AT_FDCWD, path_.c_str(), mode);
    if (fd < 0) throw_last_file_error("cannot create file", path_);
    handle_ = fd;
}

NewFile::NewFile(const DirHandle& dir, std::string_view name, unsigned mode)
    : path_(dir.path_of(name)), dir_(dir.native()), name_(name) {
    const int fd = create_at(static_cast<int>(dir_), name_.c_str(), mode);
    if (fd < 0) throw_last_file_error("cannot create file", path_);
    handle_ = fd;
}

NewFile::~NewFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    if (keep_) return;
    if (dir_ >= 0)
        ::unlinkat(static_cast<int>(dir_), name_.c_str(), 0);
    else
        ::unlink(path_.c_str());
}

void NewFile::write(std::span<const std::byte> data) {
    while (!data.empty()) {
        const ssize_t n = ::write(static_cast<int>(handle_), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_last_file_error("cannot write file", path_);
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
    if (::futimens(static_cast<int>(handle_), times) != 0) throw_last_file_error("cannot set file time", path_);
    struct stat st {};
    if (::fstat(static_cast<int>(handle_), &st) != 0) throw_last_file_error("cannot read file time", path_);
    // The difference in seconds, without overflow for any two times of 64-bit seconds.
    const long double difference = (static_cast<long double>(st.st_mtim.tv_sec) - static_cast<long double>(seconds)) +
                                   (static_cast<long double>(st.st_mtim.tv_nsec) - nanoseconds) / 1e9L;
    if (difference >= 2 || difference <= -2)
        throw_file_error("cannot set the modification time to " + time_text(seconds, nanoseconds) +
                             ": the file system keeps " +
                             time_text(static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec),
                         path_, EOVERFLOW);
    identity_ =
        FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

void NewFile::close() {
    if (handle_ < 0) return;
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    // No retry on EINTR: the descriptor is released whatever close() answers.
    if (::close(fd) != 0 && errno != EINTR) throw_last_file_error("cannot close file", path_);
}

}  // namespace core::filetools
