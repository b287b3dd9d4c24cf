#include "Platform/Os/file_error.hpp"

namespace platform::os::detail {

void throw_file_error(const std::string& what, const std::filesystem::path& path, int code) {
    throw std::filesystem::filesystem_error(what, path, os_error(code));
}

void throw_last_file_error(const char* what, const std::filesystem::path& path) {
    // Read before anything else can overwrite it.
    const int code = last_os_error();
    throw_file_error(what, path, code);
}

}  // namespace platform::os::detail
