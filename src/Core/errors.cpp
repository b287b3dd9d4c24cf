/*
 * Keeps an error group from ever being built empty, throwing std::invalid_argument in its place.
 */
#include "Core/errors.hpp"

namespace core {

UserErrorGroup::UserErrorGroup(const std::string& message, std::vector<std::exception_ptr> members)
    : UserError(message), members_(std::move(members)) {
    if (members_.empty()) throw std::invalid_argument("an error group needs at least one member");
}

}  // namespace core
