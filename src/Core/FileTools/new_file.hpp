#pragma once
// A file that this process makes from nothing: created only where no file of that name exists,
// every write and the close checked, and removed again unless the caller keeps it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Core/FileTools/dir_handle.hpp"

namespace core::filetools {

/// A new file open for writing. Creation is exclusive (O_EXCL / CREATE_NEW): it fails when
/// anything, a symbolic link included, already has the name, so nothing of another process
/// is ever written through or over. Every failure throws std::filesystem::filesystem_error
/// with the system's reason (such as "No space left on device") and the path. Unless keep()
/// was called, the destructor removes the file, on every path, errors included.
class NewFile {
public:
    /// Creates `path`; `mode` gives the permission bits on POSIX (the umask applies) and is
    /// ignored on Windows.
    explicit NewFile(std::filesystem::path path, unsigned mode = 0644);
    /// Creates the entry `name` of `dir` the same way, resolving only that name; `dir` must stay
    /// open while this object lives.
    NewFile(const DirHandle& dir, std::string_view name, unsigned mode = 0644);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    /// Writes all of `data` at the current end of the file.
    void write(std::span<const std::byte> data);
    /// Sets the modification time exactly (`nanoseconds` below 1000000000; Windows keeps
    /// 100 ns), leaving the access time as it is, and reads it back: file systems keep a
    /// narrower range of times than the call takes (ext4: 1901 to 2446) and clamp one outside
    /// it without an error, which then fails here (value_too_large); one that keeps coarser
    /// times (FAT: two seconds) may keep it less than two seconds away. Call it after the last
    /// write.
    void set_mtime(std::int64_t seconds, std::uint32_t nanoseconds);
    /// Closes the file; a failure to close is a failure to write. Idempotent.
    void close();
    /// The file stays when this object ends (call it once the file has its final name, or
    /// the caller owns it).
    void keep() { keep_ = true; }

    const std::filesystem::path& path() const { return path_; }
    /// The file's identity as set_mtime() read it back (POSIX systems); nothing before that.
    const std::optional<FileIdentity>& identity() const { return identity_; }

private:
    std::filesystem::path path_;
    // An int file descriptor on POSIX, a HANDLE on Windows; -1 when closed.
    std::intptr_t handle_ = -1;
    // The directory's descriptor and the name in it when made in a DirHandle (POSIX).
    std::intptr_t dir_ = -1;
    std::string name_;
    std::optional<FileIdentity> identity_;
    bool keep_ = false;
};

}  // namespace core::filetools
