/*
 * Builds the Windows list of temporary directories. Variable values are taken as UTF-8, so any
 * character in them reaches the path, and the system directory is added last.
 */
#include <system_error>

#include "Platform/Os/environment.hpp"
#include "Platform/Os/path_text.hpp"
#include "Platform/Os/temp_dirs.hpp"

namespace platform::os {

std::vector<TempDirCandidate> temp_dir_candidates() {
    std::vector<TempDirCandidate> candidates;
    for (const char* name : {"TMP", "TEMP"}) {
        if (const auto value = environment_variable(name)) candidates.push_back({name, utf8_to_path(*value)});
    }
    // The error_code overload stops a failed lookup from throwing; that candidate is then left
    // out.
    std::error_code ec;
    const std::filesystem::path system = std::filesystem::temp_directory_path(ec);
    // Its origin is its own text with backslashes, as users see it.
    if (!ec) candidates.push_back({native_text(system), system});
    return candidates;
}

}  // namespace platform::os
