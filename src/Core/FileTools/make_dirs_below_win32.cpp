/*
 * One make_dirs_below step on Windows: look at the name's attributes, remove a reparse point found
 * there, then create the directory, throwing filesystem_error on failure.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "Core/FileTools/make_dirs_below.hpp"

namespace core::filetools {

namespace {

[[noreturn]] void throw_dir_error(const std::filesystem::path& path, std::error_code error) {
    throw std::filesystem::filesystem_error("cannot create directory", path, error);
}
// Reads GetLastError itself, so it must be called straight after the failing call.
[[noreturn]] void throw_last_error(const std::filesystem::path& path) {
    throw_dir_error(path, std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
}

}  // namespace

// One component: a directory when this returns. A reparse point (symbolic link or junction) is
// removed as itself, never through it: RemoveDirectoryW and DeleteFileW act on the link.
void detail::make_dir_replacing_link(const std::filesystem::path& dir) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD attributes = ::GetFileAttributesW(dir.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            const bool is_dir = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                if (is_dir) return;
                throw_dir_error(dir, std::make_error_code(std::errc::not_a_directory));
            }
            // FILE_ATTRIBUTE_DIRECTORY picks the call: a directory link or junction needs
            // RemoveDirectoryW, a file link needs DeleteFileW.
            if (!(is_dir ? ::RemoveDirectoryW(dir.c_str()) : ::DeleteFileW(dir.c_str()))) throw_last_error(dir);
        } else {
            const DWORD error = ::GetLastError();
            // A missing name or a missing parent both fall through to creating; a missing parent
            // then fails at CreateDirectoryW.
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) throw_last_error(dir);
        }
        if (::CreateDirectoryW(dir.c_str(), nullptr)) return;
        // ERROR_ALREADY_EXISTS means something took the name after the look, so the loop looks
        // again; after four tries it gives up with resource_unavailable_try_again.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) throw_last_error(dir);
    }
    throw_dir_error(dir, std::make_error_code(std::errc::resource_unavailable_try_again));
}

}  // namespace core::filetools
