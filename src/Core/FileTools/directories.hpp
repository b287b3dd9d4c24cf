#pragma once
// Checks that a destination directory exists or can be made, reporting a file that stands in
// the way as a user error.
#include <filesystem>

namespace core::filetools {

/// Throws core::UserError "Missing directory {dir_path}" when nothing exists at `dir_path` and
/// "Expected {dir_path} to be a directory" when something else does ({dir_path} in the
/// platform's native form). Symbolic links are followed. Other failures to look at the path
/// throw std::filesystem::filesystem_error.
void expect_directory(const std::filesystem::path& dir_path);

/// Makes sure that the directory `dir_path` exists. An existing path must be a directory; the
/// existing ancestors below the first component are checked top down with `expect_directory`
/// before anything is created, so a file standing where an ancestor should be is reported by
/// name. Then the directory and its missing ancestors are made (one made meanwhile is fine);
/// a failure to make them throws std::filesystem::filesystem_error.
void ensure_dir_exists(const std::filesystem::path& dir_path);

}  // namespace core::filetools
