/*
 * Small helpers: a name taken from a path or URL, an emptiness check on a directory, and an
 * include/exclude filter.
 */
#include "velkor/detail/vq/small_tools.hpp"

#include <stdexcept>

namespace vq {

std::string get_name_from_path(const std::string& url_or_path) {
    // Any of the three separators counts, so "host:proj" and "C:\x\y" both split at their last
    // one.
    const auto last = url_or_path.find_last_of("/\\:");
    if (last == std::string::npos) throw std::invalid_argument("Cannot detect project name from " + url_or_path);
    return url_or_path.substr(last + 1);
}

bool is_dir_empty(const std::filesystem::path& directory) {
    // A default-constructed iterator is the end, so equality means no first entry; constructing on
    // a missing path throws.
    return std::filesystem::directory_iterator(directory) == std::filesystem::directory_iterator();
}

bool is_item_selected(const std::set<std::string>& include, const std::set<std::string>& exclude,
                      const std::string& name) {
    // include is checked first, so a name in both sets is selected; with an empty include,
    // everything not excluded is selected.
    if (include.contains(name)) return true;
    if (exclude.contains(name)) return false;
    return include.empty();
}

}  // namespace vq
