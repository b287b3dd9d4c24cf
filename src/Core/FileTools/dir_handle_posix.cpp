/*
 * Implements DirHandle on POSIX systems as a descriptor opened with DIR_FLAGS. Every entry
 * operation is a *at call that passes the bare name relative to that descriptor. Subdirectories
 * are opened with O_NOFOLLOW, so a link in their place fails instead of being entered.
 * make_subdirectory loops over open, inspect, unlink and mkdir until the open succeeds, and
 * replace_file renames within the one descriptor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Platform/Os/file_error.hpp"

namespace core::filetools {

namespace {

// A descriptor that names the directory without reading it: enough for every *at call, and it
// needs no read permission on the directory itself.
#ifdef O_PATH
constexpr int DIR_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
// Without O_PATH, the directory is opened for reading, which needs read permission on it.
constexpr int DIR_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

using platform::os::detail::throw_file_error;
using platform::os::detail::throw_last_file_error;

// Retried only on EINTR; errno from the last attempt is left for the caller.
int open_at(int dir, const std::string& name, int flags) {
    int fd = -1;
    do {
        fd = ::openat(dir, name.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

DirHandle::DirHandle(std::filesystem::path root) : path_(std::move(root)) {
    // The whole path is opened relative to the working directory without O_NOFOLLOW, so links in
    // the root's path are followed.
    const int fd = open_at(AT_FDCWD, path_.native(), DIR_FLAGS);
    if (fd < 0) throw_last_file_error("cannot open directory", path_);
    handle_ = fd;
}

DirHandle::~DirHandle() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

DirHandle::DirHandle(DirHandle&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_) {
    // -1 marks a moved-from handle, which the destructor then leaves open.
    other.handle_ = -1;
}

DirHandle& DirHandle::operator=(DirHandle&& other) noexcept {
    if (this != &other) {
        // Closes its own descriptor before taking the other's.
        if (handle_ >= 0) ::close(static_cast<int>(handle_));
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

std::filesystem::path DirHandle::path_of(std::string_view name) const { return path_ / utf8_to_path(name); }

std::optional<DirHandle> DirHandle::open_subdirectory(std::string_view name) const {
    // With O_NOFOLLOW and O_DIRECTORY a link fails as it stands, whatever it points to.
    const int fd = open_at(static_cast<int>(handle_), std::string(name), DIR_FLAGS | O_NOFOLLOW);
    // Every failure gives nothing: a missing name, a non-directory, a link, or a refused
    // permission.
    if (fd < 0) return std::nullopt;
    return DirHandle(path_of(name), fd);
}

// Another process may change the name between the look and the change; the look is then
// repeated, a few times at most.
DirHandle DirHandle::make_subdirectory(std::string_view name) const {
    const std::string n(name);
    const int dir = static_cast<int>(handle_);
    // At most four rounds. A name that vanishes or turns into a directory between steps sends the
    // loop round again, and when the rounds are used up the call throws EAGAIN.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = open_at(dir, n, DIR_FLAGS | O_NOFOLLOW);
        if (fd >= 0) return DirHandle(path_of(name), fd);
        // ENOTDIR means the name exists but is no directory (O_DIRECTORY), and ELOOP means it is a
        // link (O_NOFOLLOW). fstatat then tells which without following the link.
        if (errno == ENOTDIR || errno == ELOOP) {
            struct stat st {};
            if (::fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;
                throw_file_error("cannot create directory", path_of(name), errno);
            }
            if (S_ISDIR(st.st_mode)) continue;
            if (!S_ISLNK(st.st_mode)) throw_file_error("cannot create directory", path_of(name), ENOTDIR);
            // Only a link is removed. ENOENT is tolerated in case another process removed it
            // first.
            if (::unlinkat(dir, n.c_str(), 0) != 0 && errno != ENOENT)
                throw_file_error("cannot create directory", path_of(name), errno);
        } else if (errno != ENOENT) {
            throw_file_error("cannot create directory", path_of(name), errno);
        }
        // Mode 0777 is narrowed by the umask. EEXIST counts as success, and the next round opens
        // whatever is there.
        if (::mkdirat(dir, n.c_str(), 0777) != 0 && errno != EEXIST)
            throw_file_error("cannot create directory", path_of(name), errno);
    }
    throw_file_error("cannot create directory", path_of(name), EAGAIN);
}

EntryStatus DirHandle::status(std::string_view name) const {
    struct stat st {};
    if (::fstatat(static_cast<int>(handle_), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A missing entry gives the default EntryStatus: kind missing, size 0, no identity.
        if (errno == ENOENT) return {};
        throw_file_error("cannot query file", path_of(name), errno);
    }
    // Taken without following links, so a link gets an identity of its own.
    const FileIdentity identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                static_cast<std::int64_t>(st.st_mtim.tv_sec),
                                static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    if (S_ISREG(st.st_mode)) return {EntryKind::regular, static_cast<std::uint64_t>(st.st_size), identity};
    return {S_ISDIR(st.st_mode) ? EntryKind::directory : EntryKind::other, 0, identity};
}

void replace_file(const DirHandle& dir, std::string_view from, std::string_view to, std::error_code& ec) {
    // rename() replaces the name atomically; processes that hold the old file keep it.
    const int fd = static_cast<int>(dir.native());
    // The same descriptor is passed for both names, so the move stays within this directory. errno
    // is kept in generic_category.
    if (::renameat(fd, std::string(from).c_str(), fd, std::string(to).c_str()) == 0)
        ec.clear();
    else
        ec = std::error_code(errno, std::generic_category());
}

}  // namespace core::filetools
