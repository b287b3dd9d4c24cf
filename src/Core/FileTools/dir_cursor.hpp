#pragma once
// The directories of a sequence of relative paths, each opened once and kept open while the
// paths stay in it.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/FileTools/dir_handle.hpp"

namespace core::filetools {

/// Opens the directories of relative paths below a root one component at a time, never through
/// a link (`DirHandle`), and keeps the last path's directories open: paths that follow in the
/// same directory, or share its leading directories, cost no system call for them. Files of a
/// manifest or an archive come directory by directory, so each directory is opened about once.
class DirCursor {
public:
    /// What to do with a component that is missing or not a directory.
    enum class Missing {
        fail,  ///< enter() gives nullptr: nothing below it exists as the path names it
        make,  ///< made as `DirHandle::make_subdirectory` does (a link replaced); failures throw
    };

    /// `root` is opened at the first call, links in it followed.
    DirCursor(std::filesystem::path root, Missing missing);

    /// The directory `root`/`components`... (none: the root). With Missing::fail, nullptr when
    /// the root or one of the components is missing or not a real directory; with
    /// Missing::make, throws std::filesystem::filesystem_error naming the component that could
    /// not be made. The handle stays valid until the next call.
    const DirHandle* enter(std::span<const std::string_view> components);

private:
    std::filesystem::path root_path_;
    Missing missing_;
    std::optional<DirHandle> root_;
    bool root_failed_ = false;
    std::vector<std::string> names_;  // the components entered; one more than dirs_ after a failure
    std::vector<DirHandle> dirs_;     // dirs_[i] is the directory of names_[0] to names_[i]
};

/// The components of a "/"-separated relative path before its last one, and that last one.
std::vector<std::string_view> split_parent(std::string_view path, std::string_view& filename);

}  // namespace core::filetools
