/*
 * Gets each TempDir's directory from the platform's make_unique_directory and writes files below
 * it. On destruction it gives the owner back its rights on every directory, then removes the tree.
 */
#include "support/temp_dir.hpp"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir() : path_(detail::make_unique_directory(fs::temp_directory_path())) {}

TempDir::~TempDir() {
    // Tests make parts read-only to provoke failures; give the owner its rights back first, or
    // the removal stops at them.
    std::error_code ec;
    // Errors only go into ec here, never out as exceptions. A directory left unwritable or
    // unlistable would stop remove_all from deleting what lies inside it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Symlinks are skipped because permissions follows links, and would change a directory
        // outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const fs::path& name, std::string_view content) const {
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    // Checked after close, so a failure while flushing the last bytes is reported too.
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

}  // namespace test_support
