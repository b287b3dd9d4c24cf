#include <archive.h>
#include <archive_entry.h>

#include "kelomanager/file_paths.hpp"

namespace kelomanager {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

int archive_read_open_path(archive* a, const std::filesystem::path& path, std::size_t block_size) {
    return archive_read_open_filename(a, path.c_str(), block_size);
}

int archive_write_open_path(archive* a, const std::filesystem::path& path) {
    return archive_write_open_filename(a, path.c_str());
}

void set_entry_path(archive_entry* entry, const std::filesystem::path& path) {
    archive_entry_copy_pathname(entry, path.c_str());
}

}  // namespace kelomanager
