#pragma once
// Opening a file by path as a C stream; a path's native text is wide on Windows.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace platform::os {

/// Closes a C stream, so that a std::unique_ptr owns one: `UniqueFile`.
struct CloseFile {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, CloseFile>;

/// std::fopen of `path` with a stdio `mode` ("rb", "wb", "ab", "r+b"); nullptr with errno set
/// on failure. On Windows the wide name is used, so that any path opens whatever the code page.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

/// Opens `path` as `open_file` does ("rb", "ab", "wb" or "wbx", created when missing unless
/// read), but only a regular file, and without ever waiting: a FIFO that has no reader or
/// writer, a device, a socket or a directory is refused, where a plain open would block forever
/// or read and write something that is no file. On failure returns nullptr and sets `error`
/// to the system's reason, or to `not_regular_file_error` of what is there. Links are followed.
std::FILE* open_regular_file(const std::filesystem::path& path, const char* mode, std::error_code& error);

/// The error of a path that holds a `type` other than a regular file; its message says what is
/// there: "not a regular file but a FIFO" (a directory, a socket, a block device, a character
/// device, a special file).
std::error_code not_regular_file_error(std::filesystem::file_type type);

}  // namespace platform::os
