/*
 * Reads the real environment with std::getenv and copies the value at once.
 */
#include "Platform/Os/environment.hpp"

#include <cstdlib>
#include <optional>
#include <string>

namespace platform::os::detail {

std::optional<std::string> system_environment_variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace platform::os::detail
