#pragma once
// A temporary directory that only this user can enter, in use while its maker runs and removed
// when it ends; one that a killed process left behind is removed by a later one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/FileTools/lock_file.hpp"

namespace core::pack {

class PrivateTempDir {
public:
    /// The lock file inside, held while the directory is in use.
    static constexpr std::string_view LOCK_FILE_NAME = ".kelo-in-use.lock";

    /// Makes a new directory `prefix` + random characters in `parent`, atomically under a fresh
    /// name: mkdtemp with mode 0700 on POSIX systems, CreateDirectoryW on Windows (whose
    /// per-user temporary path is the user's own). Then takes the directory's lock. Throws
    /// std::filesystem::filesystem_error with the system's reason. Without `parent`, the first
    /// of the system's places for temporary files where the directory can be made
    /// (`platform::os::temp_dir_candidates`: TMPDIR, TEMP, TMP, /tmp, /var/tmp on POSIX
    /// systems), with a WARNING naming the places passed over and why; where none serves, a
    /// UserError names each place and its reason.
    explicit PrivateTempDir(std::string_view prefix, const std::optional<std::filesystem::path>& parent = {});
    /// Releases the lock and removes the directory with everything in it, read-only parts
    /// included; a failure only leaves it for `remove_stale_temp_dirs`.
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<core::filetools::LockFile> lock_;
};

/// Removes the directories of `prefix` in `parent` (default: every place for temporary files
/// the system offers) that processes which
/// ended without removing them left behind: real directories (no links) of this user whose
/// lock file no process holds. A directory without a lock file is left, as its maker may not
/// have locked it yet. Never throws; returns the directories removed.
std::vector<std::filesystem::path> remove_stale_temp_dirs(std::string_view prefix,
                                                          const std::optional<std::filesystem::path>& parent = {});

namespace detail {
/// Makes `parent`/`prefix`XXXX... readable by this user only; throws filesystem_error.
std::filesystem::path make_private_dir(const std::filesystem::path& parent, std::string_view prefix);
/// Whether `dir` is a directory (not a link to one) that belongs to this user.
bool is_own_directory(const std::filesystem::path& dir);
/// `remove_stale_temp_dirs` in the one directory `root`.
std::vector<std::filesystem::path> remove_stale_temp_dirs_in(const std::filesystem::path& root,
                                                             std::string_view prefix);
/// Removes `dir` with everything below it, read-only parts included, without following links.
void remove_tree(const std::filesystem::path& dir) noexcept;
}  // namespace detail

}  // namespace core::pack
