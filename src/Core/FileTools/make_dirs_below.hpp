#pragma once
// Making the directories of a relative path below a root without ever following a link.
#include <filesystem>
#include <span>
#include <string>

namespace core::filetools {

/// Makes `root` / `components`... one component at a time (the root itself must exist and is
/// taken as it is, links included). A component that exists as a directory is kept; one that
/// is a symbolic link (or, on Windows, a junction) is removed and made as a directory, so
/// nothing is ever created through a link; one that is any other kind of file fails with
/// "Not a directory". Components are UTF-8 names that the caller has checked (no "..", no
/// separators). Throws std::filesystem::filesystem_error with the system's reason and the
/// path of the component that failed.
void make_dirs_below(const std::filesystem::path& root, std::span<const std::string> components);

}  // namespace core::filetools

namespace core::filetools::detail {
/// One component of `make_dirs_below`: `dir` is a directory when this returns.
void make_dir_replacing_link(const std::filesystem::path& dir);
}  // namespace core::filetools::detail
