#pragma once
// The one platform-specific question the path checks ask.
#include <filesystem>

namespace platform::cli {

/// Whether the current user may read `path` (list it, for a directory).
bool is_readable(const std::filesystem::path& path);

}  // namespace platform::cli
