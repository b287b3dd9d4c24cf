#include <unistd.h>

#include <string>

#include "Platform/Dirs/executable_path.hpp"

namespace platform::dirs {

std::optional<std::filesystem::path> running_executable_path() {
    // readlink does not say whether the name was cut short, so grow until it fits.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform::dirs
