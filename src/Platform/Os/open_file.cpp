#include "Platform/Os/open_file.hpp"

#include <string>

namespace platform::os {
namespace {

namespace fs = std::filesystem;

// The codes are the file types: the message names the kind of file found.
class NotRegularFileCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "not a regular file"; }
    std::string message(int code) const override {
        switch (static_cast<fs::file_type>(code)) {
            case fs::file_type::directory: return "not a regular file but a directory";
            case fs::file_type::fifo: return "not a regular file but a FIFO";
            case fs::file_type::socket: return "not a regular file but a socket";
            case fs::file_type::block: return "not a regular file but a block device";
            case fs::file_type::character: return "not a regular file but a character device";
            default: return "not a regular file but a special file";
        }
    }
};

}  // namespace

std::error_code not_regular_file_error(fs::file_type type) {
    static const NotRegularFileCategory category;
    return {static_cast<int>(type), category};
}

}  // namespace platform::os
