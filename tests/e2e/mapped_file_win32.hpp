#pragma once
// A file mapped into the test process the way the loader maps a running program.
#include <windows.h>

#include <filesystem>

namespace e2e {

/// Maps a file the way the loader maps a program: the view stays after the handle is closed, and
/// while it lasts the file can be renamed but not replaced or removed.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path) {
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        const HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        ::CloseHandle(file);
        if (mapping == nullptr) return;
        view_ = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        ::CloseHandle(mapping);
    }
    ~MappedFile() {
        if (view_ != nullptr) ::UnmapViewOfFile(view_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool mapped() const { return view_ != nullptr; }

private:
    void* view_ = nullptr;
};

}  // namespace e2e
