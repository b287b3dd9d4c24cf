/*
 * POSIX versions of the private-directory helpers: mkdtemp makes a fresh 0700 directory, and lstat
 * checks that a path is a real directory owned by the effective user.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "Core/Pack/private_temp_dir.hpp"

namespace core::pack::detail {

std::filesystem::path make_private_dir(const std::filesystem::path& parent, std::string_view prefix) {
    // mkdtemp makes the directory with mode 0700 under a name nobody had, atomically.
    std::string name = (parent / std::string(prefix)).native() + "XXXXXX";
    if (::mkdtemp(name.data()) == nullptr)
        throw std::filesystem::filesystem_error("cannot make a temporary directory", parent,
                                                std::error_code(errno, std::generic_category()));
    return name;
}

bool is_own_directory(const std::filesystem::path& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace core::pack::detail
