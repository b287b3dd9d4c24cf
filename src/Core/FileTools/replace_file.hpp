#pragma once
// Putting a finished file in place of another one.
#include <filesystem>
#include <system_error>

namespace core::filetools {

/// Moves `from` onto `to` (same directory or volume), replacing the file there. Where the
/// system refuses to replace a file that another process holds open or runs (Windows), the
/// old file is renamed aside first and removed when possible; one that cannot be removed yet
/// stays beside it under a hidden name ending in ".old", which never fails the move. Sets
/// `ec` and leaves `to` as it was when `from` cannot be moved.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

}  // namespace core::filetools
