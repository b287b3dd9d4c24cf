#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "Core/FileTools/raw_file.hpp"

namespace core::filetools {

namespace {
[[noreturn]] void throw_file_error(const char* what, const std::filesystem::path& path) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}
}  // namespace

RawFile::RawFile(const std::filesystem::path& path) : path_(path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw_file_error("cannot open file", path);
    handle_ = fd;
    // Tells the kernel to read ahead generously; a failure changes nothing but speed.
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

RawFile::~RawFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::optional<std::size_t> RawFile::readinto(std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
        throw_file_error("cannot read file", path_);
    }
}

}  // namespace core::filetools
