/*
 * Extends the path one component at a time, so each component is checked or made before anything
 * is created inside it.
 */
#include "Core/FileTools/make_dirs_below.hpp"

#include "Core/FileTools/path_text.hpp"

namespace core::filetools {

void make_dirs_below(const std::filesystem::path& root, std::span<const std::string> components) {
    std::filesystem::path dir = root;
    for (const auto& name : components) {
        dir /= utf8_to_path(name);
        detail::make_dir_replacing_link(dir);
    }
}

}  // namespace core::filetools
