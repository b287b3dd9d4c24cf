#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "Core/FileTools/make_dirs_below.hpp"
#include "Platform/Os/file_error.hpp"

namespace core::filetools {

namespace {

[[noreturn]] void throw_dir_error(const std::filesystem::path& path, int error) {
    platform::os::detail::throw_file_error("cannot create directory", path, error);
}

}  // namespace

// One component: a directory when this returns. Another process may change the name between
// the look and the change; the look is then repeated, a few times at most.
void detail::make_dir_replacing_link(const std::filesystem::path& dir) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        struct stat st {};
        if (::lstat(dir.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return;
            if (!S_ISLNK(st.st_mode)) throw_dir_error(dir, ENOTDIR);
            if (::unlink(dir.c_str()) != 0 && errno != ENOENT) throw_dir_error(dir, errno);
        } else if (errno != ENOENT) {
            throw_dir_error(dir, errno);
        }
        if (::mkdir(dir.c_str(), 0777) == 0) return;
        if (errno != EEXIST) throw_dir_error(dir, errno);
    }
    throw_dir_error(dir, EAGAIN);
}

}  // namespace core::filetools
