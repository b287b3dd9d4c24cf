#pragma once
// Opening a file by path as a C stream; a path's native text is wide on Windows.
#include <cstdio>
#include <filesystem>

namespace platform::os {

/// std::fopen of `path` with a stdio `mode` ("rb", "wb", "ab", "r+b"); nullptr with errno set
/// on failure. On Windows the wide name is used, so that any path opens whatever the code page.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

}  // namespace platform::os
