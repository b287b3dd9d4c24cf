#pragma once
// Where the running program finds its packed resources.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace core {

/// The directory that holds the program's resources. When the program runs packed (its loader
/// has called `set_packed_resource_dir`, or a loader set with `set_packed_resource_loader`
/// gives the directory on this first call), that directory, and `source_tree_name` is not
/// used; the loader's errors pass through.
/// Otherwise the directory of the running executable joined with `source_tree_name`. The
/// executable is located through the operating system, so that a program started through PATH
/// or through a symbolic link still finds the resources beside the real file; only when the
/// system cannot tell does the command line's `exe_filename` (made absolute) stand in.
std::filesystem::path get_resource_path(std::string_view source_tree_name);

/// Records where the packed executable's loader placed its contents; written once at start.
void set_packed_resource_dir(const std::filesystem::path& dir);
/// The recorded directory, when the program runs packed.
std::optional<std::filesystem::path> packed_resource_dir();

/// Makes the packed resources appear only when first asked for: `get_resource_path` calls
/// `loader` (on the calling thread, without holding any lock) while no directory is recorded,
/// and records what it returns. An empty function removes the loader.
void set_packed_resource_loader(std::function<std::filesystem::path()> loader);

namespace detail {
/// `executable`'s directory joined with `source_tree_name`.
std::filesystem::path resource_path_beside(const std::filesystem::path& executable, std::string_view source_tree_name);
/// Forgets the packed directory and the loader: for tests, and for the owner of the packed
/// resources when it removes them.
void reset_packed_resource_dir();
}  // namespace detail

}  // namespace core
