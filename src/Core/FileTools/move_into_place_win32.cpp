#include "Core/FileTools/move_into_place.hpp"

namespace core::filetools {

// A moved file keeps its security descriptor: files unpacked into the user's own temporary
// directory would carry its user-only rights into an installation meant for every user.
void move_into_place(const std::filesystem::path&, const std::filesystem::path&, std::error_code& ec) {
    ec = std::make_error_code(std::errc::operation_not_supported);
}

}  // namespace core::filetools
