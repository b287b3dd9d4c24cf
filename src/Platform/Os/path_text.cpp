/*
 * Converts between paths and UTF-8 text by copying bytes between the path's u8string form and a
 * std::string, char8_t to char and back again.
 */
#include "Platform/Os/path_text.hpp"

namespace platform::os {

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::filesystem::path utf8_to_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string native_text(const std::filesystem::path& path) {
    // make_preferred changes the path in place, so it works on a copy and the caller's path keeps
    // its separators.
    std::filesystem::path copy = path;
    return path_to_utf8(copy.make_preferred());
}

}  // namespace platform::os
