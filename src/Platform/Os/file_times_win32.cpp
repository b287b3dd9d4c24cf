#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "Platform/Os/file_error.hpp"
#include "Platform/Os/file_times.hpp"
#include "Platform/Os/filetime_win32.hpp"

// The C run-time's stat and utime that std::filesystem uses here keep whole seconds only;
// the file's own FILETIME keeps 100-nanosecond ticks from 1601 to year 30828.
namespace platform::os {

namespace {

class AttributeHandle {
public:
    AttributeHandle(const std::filesystem::path& path, DWORD access)
        // Backup semantics open directories too; without FILE_FLAG_OPEN_REPARSE_POINT links are followed.
        : handle_(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    ~AttributeHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    AttributeHandle(const AttributeHandle&) = delete;
    AttributeHandle& operator=(const AttributeHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

}  // namespace

FileTime read_file_mtime(const std::filesystem::path& path) {
    const AttributeHandle file(path, FILE_READ_ATTRIBUTES);
    if (!file.valid()) detail::throw_last_file_error("cannot open file", path);
    FILETIME written{};
    if (!::GetFileTime(file.get(), nullptr, nullptr, &written))
        detail::throw_last_file_error("cannot read file times", path);
    const auto time = win32::from_filetime(written);
    if (!time)
        throw std::filesystem::filesystem_error("modification time is out of range", path,
                                                std::make_error_code(std::errc::value_too_large));
    return *time;
}

void write_file_mtime(const std::filesystem::path& path, FileTime when) {
    const auto written = win32::to_filetime(when);
    if (!written) {
        throw std::filesystem::filesystem_error("a modification time outside the years 1601 to 30828 cannot be set",
                                                path, std::make_error_code(std::errc::value_too_large));
    }
    const AttributeHandle file(path, FILE_WRITE_ATTRIBUTES);
    if (!file.valid()) detail::throw_last_file_error("cannot open file", path);
    // Null creation and access times are left as they are.
    if (!::SetFileTime(file.get(), nullptr, nullptr, &*written))
        detail::throw_last_file_error("cannot set file times", path);
}

}  // namespace platform::os
