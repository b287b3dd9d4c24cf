/*
 * Finds the resource directory in three tiers: a recorded packed directory, then a loader run on
 * demand whose result is recorded, then the directory beside the running executable. All packed
 * state lives in one function-local static guarded by a mutex, and every reader and writer takes
 * that mutex briefly.
 */
#include "Core/resource_path.hpp"

#include <mutex>

#include "Core/App/program_location.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Platform/Dirs/executable_path.hpp"

namespace core {

namespace {
struct PackedDir {
    std::mutex mutex;
    std::optional<std::filesystem::path> dir;
    std::function<std::filesystem::path()> loader;
};
PackedDir& packed() {
    static PackedDir state;
    return state;
}
}  // namespace

void set_packed_resource_dir(const std::filesystem::path& dir) {
    const std::lock_guard lock(packed().mutex);
    packed().dir = dir;
}

std::optional<std::filesystem::path> packed_resource_dir() {
    const std::lock_guard lock(packed().mutex);
    return packed().dir;
}

void set_packed_resource_loader(std::function<std::filesystem::path()> loader) {
    const std::lock_guard lock(packed().mutex);
    packed().loader = std::move(loader);
}

std::filesystem::path get_resource_path(std::string_view source_tree_name) {
    if (auto dir = packed_resource_dir()) return *dir;
    std::function<std::filesystem::path()> loader;
    {
        const std::lock_guard lock(packed().mutex);
        // The loader is copied out so it can run without the lock and may itself call
        // set_packed_resource_dir or the other locking functions.
        loader = packed().loader;
    }
    if (loader) {
        // If the loader throws, nothing is recorded and the next call runs it again.
        std::filesystem::path dir = loader();
        set_packed_resource_dir(dir);
        return dir;
    }
    // The first command-line argument may be a bare name found through PATH or a symbolic link
    // elsewhere; the resources lie beside the real file.
    std::optional<std::filesystem::path> executable = platform::dirs::running_executable_path();
    // The command line's name, made absolute against the current directory, is used only when the
    // system cannot report the executable.
    if (!executable) executable = std::filesystem::absolute(app::exe_filename());
    return detail::resource_path_beside(*executable, source_tree_name);
}

namespace detail {
std::filesystem::path resource_path_beside(const std::filesystem::path& executable, std::string_view source_tree_name) {
    // For example, /src/start with "bin" gives /src/bin.
    return executable.parent_path() / filetools::utf8_to_path(source_tree_name);
}
void reset_packed_resource_dir() {
    const std::lock_guard lock(packed().mutex);
    packed().dir.reset();
    packed().loader = nullptr;
}
}  // namespace detail

}  // namespace core
