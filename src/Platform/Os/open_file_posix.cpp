#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "Platform/Os/open_file.hpp"

namespace platform::os {
namespace {

namespace fs = std::filesystem;

fs::file_type type_of(mode_t mode) {
    if (S_ISDIR(mode)) return fs::file_type::directory;
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    if (S_ISBLK(mode)) return fs::file_type::block;
    if (S_ISCHR(mode)) return fs::file_type::character;
    return fs::file_type::unknown;
}

// Fails the open with the system's error `code`: nullptr, the descriptor closed.
std::FILE* failed(int fd, int code, std::error_code& error) {
    if (fd >= 0) ::close(fd);
    error = std::error_code(code, std::generic_category());
    return nullptr;
}

}  // namespace

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* open_regular_file(const std::filesystem::path& path, const char* mode, std::error_code& error) {
    const std::string_view m(mode);
    const bool reads = m.starts_with('r');
    // Without O_NONBLOCK, opening a FIFO waits for its other end; O_NOCTTY keeps a terminal
    // from becoming the process's controlling terminal.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (reads) {
        flags |= O_RDONLY;
    } else {
        flags |= O_WRONLY | O_CREAT;
        if (m.find('a') != std::string_view::npos) flags |= O_APPEND;
        if (m.find('w') != std::string_view::npos) flags |= O_TRUNC;
        if (m.find('x') != std::string_view::npos) flags |= O_EXCL;
    }
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        // A FIFO without a reader, or a device without its hardware, refuses a non-blocking
        // open (ENXIO): name what is there rather than that reason.
        struct stat st {};
        if (code == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = not_regular_file_error(type_of(st.st_mode));
            return nullptr;
        }
        return failed(-1, code, error);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failed(fd, errno, error);
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        error = not_regular_file_error(type_of(st.st_mode));
        return nullptr;
    }
    // A regular file never makes anyone wait; its descriptor goes on as fopen would give it.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return failed(fd, errno, error);
    // fdopen knows no "x": the file was made above.
    const std::string stdio_mode = reads ? "rb" : m.find('a') != std::string_view::npos ? "ab" : "wb";
    std::FILE* file = ::fdopen(fd, stdio_mode.c_str());
    if (file == nullptr) return failed(fd, errno, error);
    error.clear();
    return file;
}

}  // namespace platform::os
