#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <limits>
#include <system_error>

#include "Platform/Os/file_error.hpp"
#include "Platform/Os/file_times.hpp"

// The C run-time's stat and utime that std::filesystem uses here keep whole seconds only;
// the file's own FILETIME keeps 100-nanosecond ticks from 1601 to year 30828.
namespace platform::os {

namespace {

constexpr std::int64_t TICKS_FROM_1601_TO_1970 = 116444736000000000;
constexpr std::int64_t TICKS_PER_SECOND = 10000000;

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
    const std::uint64_t raw = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw std::filesystem::filesystem_error("modification time is out of range", path,
                                                std::make_error_code(std::errc::value_too_large));
    // Ticks since 1601 less those up to 1970 cannot overflow; seconds are floored.
    const std::int64_t ticks = static_cast<std::int64_t>(raw) - TICKS_FROM_1601_TO_1970;
    std::int64_t seconds = ticks / TICKS_PER_SECOND;
    std::int64_t rest = ticks % TICKS_PER_SECOND;
    if (rest < 0) {
        --seconds;
        rest += TICKS_PER_SECOND;
    }
    return {seconds, rest * 100};
}

void write_file_mtime(const std::filesystem::path& path, FileTime when) {
    constexpr std::int64_t MIN_SECONDS = -TICKS_FROM_1601_TO_1970 / TICKS_PER_SECOND;
    constexpr std::int64_t MAX_SECONDS =
        (std::numeric_limits<std::int64_t>::max() - TICKS_FROM_1601_TO_1970) / TICKS_PER_SECOND - 1;
    if (when.seconds < MIN_SECONDS || when.seconds > MAX_SECONDS) {
        throw std::filesystem::filesystem_error("a modification time outside the years 1601 to 30828 cannot be set",
                                                path, std::make_error_code(std::errc::value_too_large));
    }
    const std::int64_t ticks = when.seconds * TICKS_PER_SECOND + when.nanoseconds / 100 + TICKS_FROM_1601_TO_1970;
    const AttributeHandle file(path, FILE_WRITE_ATTRIBUTES);
    if (!file.valid()) detail::throw_last_file_error("cannot open file", path);
    FILETIME written{};
    written.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xffffffffu);
    written.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    // Null creation and access times are left as they are.
    if (!::SetFileTime(file.get(), nullptr, nullptr, &written))
        detail::throw_last_file_error("cannot set file times", path);
}

}  // namespace platform::os
