#pragma once
// Opening files by std::filesystem::path, whose native text is wide on Windows.
#include <cstdio>
#include <filesystem>

struct archive;

namespace kelomanager {

/// std::fopen of `path` with `mode` ("rb", "wb"); nullptr with errno set on failure.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

/// archive_read_open_filename of `path`.
int archive_read_open_path(archive* a, const std::filesystem::path& path, std::size_t block_size);

/// archive_write_open_filename of `path`.
int archive_write_open_path(archive* a, const std::filesystem::path& path);

}  // namespace kelomanager
