#include "Platform/Os/open_file.hpp"

#include "Platform/Os/file_type_text.hpp"

#include <string>

namespace platform::os {
namespace {

namespace fs = std::filesystem;

// The codes are the file types: the message names the kind of file found.
class NotRegularFileCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "not a regular file"; }
    std::string message(int code) const override {
        return "not a regular file but " + file_type_text(static_cast<fs::file_type>(code));
    }
};

}  // namespace

std::error_code not_regular_file_error(fs::file_type type) {
    static const NotRegularFileCategory category;
    return {static_cast<int>(type), category};
}

}  // namespace platform::os
