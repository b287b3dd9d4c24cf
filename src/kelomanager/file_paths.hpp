#pragma once
// Opening archives by std::filesystem::path, whose native text is wide on Windows; libarchive
// takes a wide name there through calls of its own.
#include <cstddef>
#include <filesystem>

struct archive;

namespace kelomanager {

/// archive_read_open_filename of `path`.
int archive_read_open_path(archive* a, const std::filesystem::path& path, std::size_t block_size);

/// archive_write_open_filename of `path`.
int archive_write_open_path(archive* a, const std::filesystem::path& path);

}  // namespace kelomanager
