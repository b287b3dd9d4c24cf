#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "Core/Logging/undeletable_file.hpp"

namespace test_support {

UndeletableFile::UndeletableFile(const std::filesystem::path& path) : path_(path) {
    // Others may read and write, as a log viewer lets them, but not delete or rename.
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        failure_ = "cannot hold the file open: " + std::system_category().message(static_cast<int>(::GetLastError()));
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

UndeletableFile::~UndeletableFile() {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace test_support
