#pragma once
// An open directory whose entries are looked at, made and opened by name.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace core::filetools {

/// What a directory entry is, seen without following a link.
enum class EntryKind {
    missing,
    regular,
    directory,
    other,  ///< a symbolic link or junction, a FIFO, a device, a socket
};

/// What tells a file apart from every other on its system (device and inode), with its
/// modification time: a name that still shows the identity a file had when it was written holds
/// that file, unchanged since but for a writer that put its time back. POSIX systems only.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;  ///< never 0 for a file
    std::int64_t mtime_seconds = 0;
    std::int64_t mtime_nanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// 64 bits that stand for a `FileIdentity` where many are kept (one per file of a manifest):
/// two identities give the same fingerprint only by a chance of about 2^-64. Never 0, which
/// stands for no identity.
std::uint64_t fingerprint(const FileIdentity& identity);

struct EntryStatus {
    EntryKind kind = EntryKind::missing;
    std::uint64_t size = 0;                ///< of a regular file
    std::optional<FileIdentity> identity;  ///< of an entry that exists, where the system gives one
};

/// An open directory through which its entries are looked at, made, opened and renamed by
/// their names alone: the system resolves one name however deep the directory lies, and a link
/// put in place of a directory on the way once it is open changes nothing. Directories below
/// are reached one component at a time, never through a link. On POSIX systems it holds a
/// descriptor; on Windows it holds the path, which each call resolves again.
class DirHandle {
public:
    /// Opens `root` as it is, links in it followed (the caller chose that place). Throws
    /// std::filesystem::filesystem_error with the system's reason.
    explicit DirHandle(std::filesystem::path root);
    ~DirHandle();
    DirHandle(DirHandle&& other) noexcept;
    DirHandle& operator=(DirHandle&& other) noexcept;
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;

    /// The subdirectory `name` when it is a directory, not a link; nothing when it is missing,
    /// anything else, or cannot be opened.
    std::optional<DirHandle> open_subdirectory(std::string_view name) const;
    /// The subdirectory `name`, made when missing. A symbolic link (or junction) standing there
    /// is removed and replaced by a directory, never followed; any other file fails with "Not a
    /// directory". Throws std::filesystem::filesystem_error naming the subdirectory.
    DirHandle make_subdirectory(std::string_view name) const;
    /// The entry `name`, a link seen as itself. Throws std::filesystem::filesystem_error for a
    /// failure other than a missing entry.
    EntryStatus status(std::string_view name) const;

    /// The directory's path as it was reached, for messages.
    const std::filesystem::path& path() const { return path_; }
    /// The path of the entry `name`, for messages.
    std::filesystem::path path_of(std::string_view name) const;
    /// The descriptor on POSIX systems, -1 on Windows.
    std::intptr_t native() const { return handle_; }

private:
    DirHandle(std::filesystem::path path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
    std::filesystem::path path_;
    std::intptr_t handle_ = -1;
};

/// Moves the entry `from` of `dir` onto `to` of the same directory, as `replace_file` does;
/// sets `ec` and leaves `to` as it was when `from` cannot be moved.
void replace_file(const DirHandle& dir, std::string_view from, std::string_view to, std::error_code& ec);

}  // namespace core::filetools
