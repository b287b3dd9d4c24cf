/*
 * Tries one rename and reports its errno in ec; across file systems that is EXDEV, and the caller
 * then copies.
 */
#include "Core/FileTools/move_into_place.hpp"

#include <cerrno>
#include <cstdio>

namespace core::filetools {

void move_into_place(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    ec.clear();
    if (std::rename(from.c_str(), to.c_str()) != 0) ec.assign(errno, std::generic_category());
}

}  // namespace core::filetools
