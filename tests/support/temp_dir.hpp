#pragma once
// For tests: a directory of the test's own, unique across threads, processes and checkouts
// (CTest runs tests as parallel processes; other checkouts run theirs on the same machine).
#include <filesystem>
#include <string_view>

namespace test_support {

/// A fresh empty directory below the system's temporary directory (TMPDIR on POSIX), made
/// atomically under a random name (mkdtemp, or its Windows equivalent). It is removed with
/// everything below it when the guard ends, read-only parts included.
class TempDir {
public:
    /// Throws std::system_error when no directory can be made.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    /// Writes `content` to the file `name` below the directory (making its parents) and returns
    /// its path; throws std::runtime_error when the write fails.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view content) const;

private:
    std::filesystem::path path_;
};

namespace detail {
/// Makes a new directory with a unique name inside `parent` and returns its path.
std::filesystem::path make_unique_directory(const std::filesystem::path& parent);
}  // namespace detail

}  // namespace test_support
