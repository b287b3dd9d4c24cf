/*
 * Sets a directory's modification time on Windows. The time becomes a FILETIME, the path is opened
 * only for attribute writes, and SetFileTime changes just the last-write slot. Every failure
 * throws filesystem_error with the Win32 code in the system category.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "Core/FileTools/dir_mtime.hpp"
#include "Core/FileTools/filetime_win32.hpp"

namespace core::filetools {

void set_dir_mtime(const std::filesystem::path& path, std::int64_t seconds, std::uint32_t nanoseconds) {
    const auto fail = [&](DWORD error) {
        throw std::filesystem::filesystem_error("cannot set directory time", path,
                                                std::error_code(static_cast<int>(error), std::system_category()));
    };
    const auto mtime = detail::to_filetime(seconds, nanoseconds);
    // A time that to_filetime cannot represent is refused as an invalid parameter before anything
    // is opened.
    if (!mtime) fail(ERROR_INVALID_PARAMETER);
    // A directory opens only with backup semantics; a reparse point is opened as itself.
    const HANDLE h =
        ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail(::GetLastError());
    const bool set = ::SetFileTime(h, nullptr, nullptr, &*mtime);
    // The code is read before CloseHandle, which could overwrite it, and the handle is closed
    // before any throw.
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    if (!set) fail(error);
}

}  // namespace core::filetools
