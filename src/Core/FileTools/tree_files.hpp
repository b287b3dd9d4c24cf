#pragma once
// The files of a directory tree that is about to be shipped.
#include <filesystem>
#include <vector>

#include "Core/FileTools/rel_path.hpp"

namespace core::filetools {

/// Every regular file below `dir`, relative to it, sorted by components. Links are never
/// followed: a symbolic link (to a file or a directory), FIFO, socket or device anywhere below
/// `dir` throws std::runtime_error naming it relative to `dir`, so that nothing from outside the
/// tree is shipped under a name inside it; so does a name that is no plain relative component
/// (a "\" in a POSIX name). Throws std::runtime_error when `dir` is not a directory,
/// std::filesystem::filesystem_error when it cannot be read.
std::vector<RelPath> regular_files_below(const std::filesystem::path& dir);

}  // namespace core::filetools
