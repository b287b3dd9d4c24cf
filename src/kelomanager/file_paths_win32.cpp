/*
 * On Windows a path's native text is wide, so both openers use libarchive's wide-name calls.
 */
#include <archive.h>

#include <cstdio>
#include <string>

#include "kelomanager/file_paths.hpp"

namespace kelomanager {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
    // Widens the mode one char at a time, which holds for plain ASCII modes such as "rb".
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wide_mode.c_str());
}

int archive_read_open_path(archive* a, const std::filesystem::path& path, std::size_t block_size) {
    return archive_read_open_filename_w(a, path.c_str(), block_size);
}

int archive_write_open_path(archive* a, const std::filesystem::path& path) {
    return archive_write_open_filename_w(a, path.c_str());
}

}  // namespace kelomanager
