#pragma once
// Opening files by std::filesystem::path, whose native text is wide on Windows.
#include <cstdio>
#include <filesystem>

struct archive;
struct archive_entry;

namespace kelomanager {

/// std::fopen of `path` with `mode` ("rb", "wb"); nullptr with errno set on failure.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

/// archive_read_open_filename of `path`.
int archive_read_open_path(archive* a, const std::filesystem::path& path, std::size_t block_size);

/// archive_write_open_filename of `path`.
int archive_write_open_path(archive* a, const std::filesystem::path& path);

/// Sets the entry's name to `path` in the form the disk writer uses on this platform (bytes
/// on POSIX, UTF-16 on Windows, never the ANSI code page).
void set_entry_path(archive_entry* entry, const std::filesystem::path& path);

}  // namespace kelomanager
