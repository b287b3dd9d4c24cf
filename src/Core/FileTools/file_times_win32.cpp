/*
 * Reads and sets a file's modification time on Windows through its FILETIME, counted in 100 ns
 * ticks since 1601 and converted to nanoseconds or microseconds since 1970. Each call opens the
 * file with attribute access only, through AttributeHandle, which closes the handle when it leaves
 * scope. Any failure throws filesystem_error with GetLastError's code.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "Core/FileTools/file_times.hpp"

// The C run-time's stat and utime that std::filesystem uses here keep whole seconds only;
// the file's own FILETIME keeps 100-nanosecond ticks.
namespace core::filetools {

namespace {

// The 11644473600 seconds from 1601 to 1970, at 10,000,000 ticks per second; subtracting it moves
// a FILETIME count to the Unix epoch.
constexpr std::int64_t TICKS_FROM_1601_TO_1970 = 116444736000000000;

// Reads GetLastError itself, so it must be called straight after the failing Win32 call.
[[noreturn]] void throw_file_error(const char* what, const std::filesystem::path& path) {
    throw std::filesystem::filesystem_error(
        what, path, std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
}

class AttributeHandle {
public:
    // Never throws: a failed open leaves INVALID_HANDLE_VALUE, so callers check valid() before
    // using get().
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

std::int64_t get_file_mtime_ns(const std::filesystem::path& path) {
    const AttributeHandle file(path, FILE_READ_ATTRIBUTES);
    if (!file.valid()) throw_file_error("cannot open file", path);
    FILETIME written{};
    if (!::GetFileTime(file.get(), nullptr, nullptr, &written)) throw_file_error("cannot read file times", path);
    const auto ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
    // Example: 116444736000000001 ticks, 100 ns after 1970, gives 100; a time before 1970 gives a
    // negative result.
    return (ticks - TICKS_FROM_1601_TO_1970) * 100;
}

void set_file_mtime(const std::filesystem::path& path, const platform::DateTime& when) {
    // Microseconds times 10 give ticks; a time before 1601 makes the sum negative, and it is
    // refused before any file is opened.
    const std::int64_t ticks = when.to_unix_microseconds() * 10 + TICKS_FROM_1601_TO_1970;
    if (ticks < 0) {
        throw std::filesystem::filesystem_error("time before 1601 cannot be set", path,
                                                std::make_error_code(std::errc::invalid_argument));
    }
    const AttributeHandle file(path, FILE_WRITE_ATTRIBUTES);
    if (!file.valid()) throw_file_error("cannot open file", path);
    FILETIME written{};
    // Splits the non-negative tick count into the two 32-bit halves that FILETIME holds.
    written.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xffffffffu);
    written.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    // Null creation and access times are left as they are.
    if (!::SetFileTime(file.get(), nullptr, nullptr, &written)) throw_file_error("cannot set file times", path);
}

}  // namespace core::filetools
