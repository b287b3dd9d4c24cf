#pragma once
// An advisory lock held through a lock file, so that two processes never work on one thing at
// the same time.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace core::filetools {

/// An exclusive lock on a lock file (flock on POSIX, LockFileEx on Windows). The lock is
/// advisory: it binds only processes that take it too. It is released when this object ends
/// and, whatever happens, when the process ends; the file itself stays for the next taker.
/// Two objects in one process exclude each other as two processes do.
class LockFile {
public:
    /// Opens `path`, creating it when missing (opening it for reading only when it exists but
    /// cannot be written), and locks it without waiting: nullopt when another holder has it.
    /// Throws std::filesystem::filesystem_error with the system's reason when the file cannot
    /// be opened or locked.
    static std::optional<LockFile> try_lock(const std::filesystem::path& path);

    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

private:
    explicit LockFile(std::intptr_t handle) : handle_(handle) {}
    void release() noexcept;
    // An int file descriptor on POSIX, a HANDLE on Windows; -1 when moved from.
    std::intptr_t handle_ = -1;
};

}  // namespace core::filetools
