#pragma once
// The process's environment variables, read in one place so that tests can replace them.
#include <functional>
#include <optional>
#include <string>

namespace platform::os {

/// The value of the environment variable `name` as UTF-8 text (on Windows read as wide text and
/// converted), or nullopt when it is not set. An empty value is a value.
std::optional<std::string> environment_variable(const std::string& name);

/// What `environment_variable` reads instead of the environment, for tests; an empty function
/// restores the real environment.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;
void set_environment_reader(EnvironmentReader reader);

namespace detail {
/// The real environment's value (std::getenv; _wgetenv on Windows).
std::optional<std::string> system_environment_variable(const std::string& name);
}  // namespace detail

}  // namespace platform::os
