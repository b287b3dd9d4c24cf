/*
 * Maps each std::filesystem file type to the phrase that messages use, with an article so that it
 * reads after "is".
 */
#include "Platform/Os/file_type_text.hpp"

namespace platform::os {

std::string file_type_text(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::directory: return "a directory";
        case std::filesystem::file_type::fifo: return "a FIFO";
        case std::filesystem::file_type::socket: return "a socket";
        case std::filesystem::file_type::block: return "a block device";
        case std::filesystem::file_type::character: return "a character device";
        case std::filesystem::file_type::symlink: return "a symbolic link";
        case std::filesystem::file_type::regular: return "a regular file";
        // not_found, none, unknown and any implementation-specific type all end up here.
        default: return "a special file";
    }
}

}  // namespace platform::os
