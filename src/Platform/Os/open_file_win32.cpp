#include "Platform/Os/open_file.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform::os {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wide_mode.c_str());
}

std::FILE* open_regular_file(const std::filesystem::path& path, const char* mode, std::error_code& error) {
    // Opening a pipe or a device by name does not wait on Windows; what was opened is then
    // told by its handle's type, a disk file being the only regular one (a directory does not
    // open as a stream at all).
    std::FILE* file = open_file(path, mode);
    if (file == nullptr) {
        error = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    const DWORD type = ::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file))));
    if (type != FILE_TYPE_DISK) {
        std::fclose(file);
        error = not_regular_file_error(type == FILE_TYPE_PIPE   ? std::filesystem::file_type::fifo
                                       : type == FILE_TYPE_CHAR ? std::filesystem::file_type::character
                                                                : std::filesystem::file_type::unknown);
        return nullptr;
    }
    error.clear();
    return file;
}

}  // namespace platform::os
