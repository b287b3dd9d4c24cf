#pragma once
// Setting a directory's modification time exactly.
#include <cstdint>
#include <filesystem>

namespace core::filetools {

/// Sets the modification time of the directory `path` (a link at `path` is not followed) to
/// `seconds` since 1970 and `nanoseconds` (below 1000000000; Windows keeps 100 ns), leaving
/// the access time as it is. Throws std::filesystem::filesystem_error with the system's reason.
void set_dir_mtime(const std::filesystem::path& path, std::int64_t seconds, std::uint32_t nanoseconds);

}  // namespace core::filetools
