#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "Core/FileTools/copy_into_place.hpp"
#include "Core/FileTools/replace_file.hpp"
#include "Platform/Os/file_error.hpp"

namespace core::filetools {

namespace {
using platform::os::detail::throw_file_error;
using platform::os::detail::throw_last_file_error;

constexpr std::size_t CHUNK = 1 << 20;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    /// Closes now; the result of close(2), which reports a write that failed late (NFS, quotas).
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

// Removes the temporary file unless it was renamed into place.
class TempName {
public:
    explicit TempName(std::filesystem::path path) : path_(std::move(path)) {}
    ~TempName() {
        if (!kept_) ::unlink(path_.c_str());
    }
    TempName(const TempName&) = delete;
    TempName& operator=(const TempName&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

int open_retrying(const std::filesystem::path& path, int flags, mode_t mode, const CopyCheckpoint& checkpoint) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
        if (checkpoint) checkpoint();
    }
}

}  // namespace

void copy_into_place(const std::filesystem::path& from, const std::filesystem::path& to,
                     const CopyCheckpoint& checkpoint) {
    Descriptor source(open_retrying(from, O_RDONLY | O_CLOEXEC, 0, checkpoint));
    if (source.get() < 0) throw_last_file_error("cannot open file", from);
    struct stat st {};
    if (::fstat(source.get(), &st) != 0) throw_last_file_error("cannot query file", from);
    if (!S_ISREG(st.st_mode)) throw_file_error("cannot copy file", from, EINVAL);

    TempName temp(to.parent_path() / detail::copy_temp_name());
    // Readable by the owner only until it has all its data and its own bits.
    Descriptor target(open_retrying(temp.path(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600, {}));
    if (target.get() < 0) throw_last_file_error("cannot create file", temp.path());

    // The kernel copies between the files itself where it can: copy_file_range within one file
    // system (a shared extent where the file system has them), sendfile across file systems;
    // only where neither serves do the data pass through this process.
    enum class Way { copy_range, send, read_write } way = Way::copy_range;
    std::vector<char> buffer;
    off_t total = 0;
    for (;;) {
        if (way != Way::read_write) {
            const ssize_t copied = way == Way::copy_range
                                       ? ::copy_file_range(source.get(), nullptr, target.get(), nullptr, CHUNK, 0)
                                       : ::sendfile(target.get(), source.get(), nullptr, CHUNK);
            if (copied > 0) {
                total += copied;
                if (checkpoint) checkpoint();
                continue;
            }
            // Files of some special file systems say nothing of their size to the kernel's copy.
            if (copied == 0 && total >= st.st_size) break;
            if (copied < 0 && errno == EINTR) {
                if (checkpoint) checkpoint();
                continue;
            }
            if (copied < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
                errno != EPERM)
                throw std::filesystem::filesystem_error("cannot copy file", from, temp.path(),
                                                        std::error_code(errno, std::generic_category()));
            // On from where the kernel stopped: both offsets moved with it.
            way = way == Way::copy_range ? Way::send : Way::read_write;
            if (way == Way::read_write) buffer.resize(CHUNK);
            continue;
        }
        const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno != EINTR) throw_last_file_error("cannot read file", from);
            if (checkpoint) checkpoint();
            continue;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(target.get(), buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                if (checkpoint) checkpoint();
                continue;
            }
            if (put < 0) throw_last_file_error("cannot write file", temp.path());
            if (put == 0) throw_file_error("cannot write file", temp.path(), ENOSPC);
            done += put;
        }
        if (checkpoint) checkpoint();
    }
    if (::fchmod(target.get(), st.st_mode & 07777) != 0) throw_last_file_error("cannot set permissions", temp.path());
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(target.get(), times) != 0) throw_last_file_error("cannot set file time", temp.path());
    if (target.close() != 0 && errno != EINTR) throw_last_file_error("cannot close file", temp.path());

    std::error_code ec;
    replace_file(temp.path(), to, ec);
    if (ec) throw std::filesystem::filesystem_error("cannot move file into place", temp.path(), to, ec);
    temp.keep();
}

}  // namespace core::filetools
