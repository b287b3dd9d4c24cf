#include "Core/FileTools/directories.hpp"

#include <vector>

#include "Core/FileTools/path_text.hpp"
#include "Core/errors.hpp"

namespace core::filetools {

namespace fs = std::filesystem;

namespace {

// Follows symbolic links; a missing path (or one running through a file) is not_found.
fs::file_status status_of(const fs::path& p) {
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (ec && st.type() != fs::file_type::not_found) throw fs::filesystem_error("cannot access", p, ec);
    return st;
}

// The parts of `p` as its own components: the drive and root together, then each name;
// empty and "." names are dropped.
std::vector<fs::path> parts_of(const fs::path& p) {
    std::vector<fs::path> parts;
    if (p.has_root_path()) parts.push_back(p.root_path());
    for (const fs::path& name : p.relative_path()) {
        if (!name.empty() && name != ".") parts.push_back(name);
    }
    return parts;
}

}  // namespace

void expect_directory(const fs::path& dir_path) {
    const fs::file_status st = status_of(dir_path);
    if (!fs::exists(st)) throw UserError("Missing directory " + native_text(dir_path));
    if (!fs::is_directory(st)) throw UserError("Expected " + native_text(dir_path) + " to be a directory");
}

void ensure_dir_exists(const fs::path& dir_path) {
    if (fs::exists(status_of(dir_path))) {
        expect_directory(dir_path);
        return;
    }
    std::vector<fs::path> parts = parts_of(dir_path);
    if (!parts.empty()) parts.pop_back();  // the parent's parts
    if (!parts.empty()) {
        // The first part (a name, or the drive and root) is never tested itself.
        fs::path ancestor = parts.front();
        for (std::size_t i = 1; i < parts.size(); ++i) {
            ancestor /= parts[i];
            if (!fs::exists(status_of(ancestor))) break;
            expect_directory(ancestor);
        }
    }
    fs::create_directories(dir_path);
}

}  // namespace core::filetools
