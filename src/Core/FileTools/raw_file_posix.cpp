/*
 * Implements RawFile over a POSIX file descriptor kept in handle_. Both constructors open
 * read-only with O_CLOEXEC and retry when interrupted; the directory form resolves only the name
 * below dir's descriptor. readinto and seek use and move the descriptor's own position. read_at
 * reads with pread at explicit offsets and leaves that position alone, so the two kinds of read
 * can be mixed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <system_error>

#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Platform/Os/file_error.hpp"

namespace core::filetools {

namespace {
using platform::os::detail::throw_last_file_error;
}  // namespace

RawFile::RawFile(const std::filesystem::path& path, FinalLink links, OpenWait wait) : path_(path) {
    // Refusing links also means never waiting: with O_NONBLOCK, opening a FIFO that has no writer
    // returns at once, and a later read that finds no data gives nullopt.
    const bool never_wait = links == FinalLink::refuse || wait == OpenWait::never;
    const int flags =
        O_RDONLY | O_CLOEXEC | (links == FinalLink::refuse ? O_NOFOLLOW : 0) | (never_wait ? O_NONBLOCK : 0);
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw_last_file_error("cannot open file", path);
    handle_ = fd;
}

RawFile::RawFile(const DirHandle& dir, std::string_view name) : path_(dir.path_of(name)) {
    // openat needs a null-terminated name, and a string_view does not promise one.
    const std::string n(name);
    int fd = -1;
    do {
        // Only the name is resolved below dir's descriptor; O_NOFOLLOW refuses a final symbolic
        // link.
        fd = ::openat(static_cast<int>(dir.native()), n.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw_last_file_error("cannot open file", path_);
    handle_ = fd;
}

RawFile::~RawFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::optional<std::size_t> RawFile::readinto(std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        // Only a non-blocking descriptor gets here. It means no data yet, which the caller sees as
        // nullopt rather than as end of file.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
        throw_last_file_error("cannot read file", path_);
    }
}

void RawFile::seek(std::uint64_t offset) {
    static_assert(sizeof(off_t) >= sizeof(std::uint64_t), "large files need a 64-bit off_t");
    // An offset beyond off_t's range would turn negative in the cast, so it is reported as
    // EOVERFLOW instead.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        errno = EOVERFLOW;
        throw_last_file_error("cannot seek in file", path_);
    }
    if (::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0)
        throw_last_file_error("cannot seek in file", path_);
}

std::size_t RawFile::read_at(std::uint64_t offset, std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::pread(static_cast<int>(handle_), buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(offset + done));
        // End of file ends the loop with a short count: for a 10-byte file, offset 8 and a 5-byte
        // buffer, the first pread gives 2, the next gives 0, and 2 is returned.
        if (n == 0) break;
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // An interrupted pread is retried at the same offset; any other error throws.
        if (errno != EINTR) throw_last_file_error("cannot read file", path_);
    }
    return done;
}

std::optional<std::uint64_t> RawFile::regular_file_size() const {
    struct stat st {};
    if (::fstat(static_cast<int>(handle_), &st) != 0) throw_last_file_error("cannot query file", path_);
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

void RawFile::expect_sequential_read() noexcept {
    // The result is ignored on purpose: a hint that is not taken only leaves the default read-ahead.
    (void)::posix_fadvise(static_cast<int>(handle_), 0, 0, POSIX_FADV_SEQUENTIAL);
}

}  // namespace core::filetools
