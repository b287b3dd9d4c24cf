#include "Platform/Os/environment.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Os/path_text.hpp"

namespace platform::os::detail {

// The wide environment holds every character; the narrow one only those of the ANSI code page.
std::optional<std::string> system_environment_variable(const std::string& name) {
    const std::wstring wide_name = utf8_to_path(name).native();
    const wchar_t* value = ::_wgetenv(wide_name.c_str());
    if (value == nullptr) return std::nullopt;
    return path_to_utf8(std::filesystem::path(value));
}

}  // namespace platform::os::detail
