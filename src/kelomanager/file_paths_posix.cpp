/*
 * On POSIX a path's native text is narrow, so both openers hand path.c_str() straight to
 * libarchive's narrow-name calls.
 */
#include <archive.h>

#include "kelomanager/file_paths.hpp"

namespace kelomanager {

int archive_read_open_path(archive* a, const std::filesystem::path& path, std::size_t block_size) {
    return archive_read_open_filename(a, path.c_str(), block_size);
}

int archive_write_open_path(archive* a, const std::filesystem::path& path) {
    return archive_write_open_filename(a, path.c_str());
}

}  // namespace kelomanager
