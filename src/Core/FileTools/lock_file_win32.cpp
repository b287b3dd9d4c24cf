#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "Core/FileTools/lock_file.hpp"
#include "Platform/Os/file_error.hpp"

namespace core::filetools {

namespace {
[[noreturn]] void throw_lock_error(const std::filesystem::path& path, DWORD error) {
    platform::os::detail::throw_file_error("cannot lock", path, static_cast<int>(error));
}

HANDLE open_lock_file(const std::filesystem::path& path) {
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_HIDDEN, nullptr);
    // LockFileEx needs read or write access only: a lock file made by another user serves as it is.
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        h = ::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h;
}
}  // namespace

std::optional<LockFile> LockFile::try_lock(const std::filesystem::path& path) {
    const HANDLE h = open_lock_file(path);
    if (h == INVALID_HANDLE_VALUE) throw_lock_error(path, ::GetLastError());
    // Locks belong to the handle, so a second handle in this process is refused like another
    // process. One byte is locked; a lock may lie beyond the end of the (empty) file.
    OVERLAPPED at{};
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(h);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return std::nullopt;
        throw_lock_error(path, error);
    }
    return LockFile(reinterpret_cast<std::intptr_t>(h));
}

void LockFile::release() noexcept {
    if (handle_ == -1) return;
    // Closing the handle releases its lock.
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

}  // namespace core::filetools
