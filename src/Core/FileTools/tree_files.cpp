#include "Core/FileTools/tree_files.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Platform/Os/file_type_text.hpp"
#include "Platform/Os/path_text.hpp"

namespace core::filetools {

namespace fs = std::filesystem;

std::vector<RelPath> regular_files_below(const fs::path& dir) {
    if (!fs::is_directory(dir)) throw std::runtime_error("Not a directory: " + platform::os::path_to_utf8(dir));
    std::vector<RelPath> files;
    // Names come from the walk itself: resolving a path (as fs::relative does) would turn a link
    // into the name of whatever it points at, outside the tree too.
    std::vector<std::string> components;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        components.resize(static_cast<std::size_t>(it.depth()));
        components.push_back(platform::os::path_to_utf8(it->path().filename()));
        const fs::file_type type = it->symlink_status().type();
        if (type == fs::file_type::directory) continue;
        if (type == fs::file_type::regular) {
            try {
                files.push_back(RelPath::from_components(components));
            } catch (const std::invalid_argument& e) {
                // A "\" in a POSIX name, which every reader of a manifest takes for a separator.
                std::string shown;
                for (const auto& part : components) shown += (shown.empty() ? "" : "/") + part;
                throw std::runtime_error(shown + " in " + platform::os::native_text(dir) +
                                         " has a name that cannot be shipped: " + e.what());
            }
            continue;
        }
        std::string what = RelPath::from_components(components).str() + " in " + platform::os::native_text(dir) +
                           " is " + platform::os::file_type_text(type);
        if (type == fs::file_type::symlink) {
            std::error_code ec;
            const fs::path target = fs::read_symlink(it->path(), ec);
            if (!ec) what += " to " + platform::os::native_text(target);
        }
        throw std::runtime_error(what + "; only regular files are shipped: put the file itself there");
    }
    std::sort(files.begin(), files.end(),
              [](const RelPath& a, const RelPath& b) { return a.components() < b.components(); });
    return files;
}

}  // namespace core::filetools
