#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "Core/FileTools/replace_file.hpp"

namespace core::filetools {

namespace {

std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

std::filesystem::path aside_name(const std::filesystem::path& to) {
    const auto unique = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64());
    return to.parent_path() / (L"." + to.filename().wstring() + L"." + unique + L".old");
}

}  // namespace

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    ec.clear();
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    const DWORD refused = ::GetLastError();
    if (refused != ERROR_ACCESS_DENIED && refused != ERROR_SHARING_VIOLATION) {
        ec = {static_cast<int>(refused), std::system_category()};
        return;
    }
    // A running program, or a file open without delete sharing, cannot be replaced or removed,
    // but it can be renamed: move it out of the way and put the new file under its name. A
    // directory in the way is refused, as it would be on POSIX.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ec = {static_cast<int>(refused), std::system_category()};
        return;
    }
    const auto aside = aside_name(to);
    if (!::MoveFileExW(to.c_str(), aside.c_str(), 0)) {
        ec = {static_cast<int>(refused), std::system_category()};
        return;
    }
    if (!::MoveFileExW(from.c_str(), to.c_str(), 0)) {
        ec = last_error();
        ::MoveFileExW(aside.c_str(), to.c_str(), 0);
        return;
    }
    if (!::DeleteFileW(aside.c_str())) {
        // Still in use: ask for removal at the next restart (allowed to administrators only);
        // otherwise the hidden copy stays, harmlessly.
        ::MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
}

}  // namespace core::filetools
