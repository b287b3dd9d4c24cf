#pragma once
// A file's name with something appended ("app.log" and ".1" make "app.log.1"), which
// std::filesystem::path has only as an operator that changes the path in place.
#include <filesystem>
#include <string_view>

namespace core::filetools {

inline std::filesystem::path with_suffix(std::filesystem::path path, std::string_view suffix) {
    path += suffix;
    return path;
}

}  // namespace core::filetools
