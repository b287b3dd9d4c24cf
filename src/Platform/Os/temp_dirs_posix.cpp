/*
 * Builds the POSIX list of temporary directories, taking each variable's text directly as the
 * path.
 */
#include "Platform/Os/environment.hpp"
#include "Platform/Os/temp_dirs.hpp"

namespace platform::os {

std::vector<TempDirCandidate> temp_dir_candidates() {
    std::vector<TempDirCandidate> candidates;
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
        // A variable set to empty text still gives a candidate, with an empty path; an unset one
        // gives none.
        if (const auto value = environment_variable(name)) candidates.push_back({name, std::filesystem::path(*value)});
    }
    // The fixed places are always added, and their own text is both the origin and the path.
    candidates.push_back({"/tmp", "/tmp"});
    candidates.push_back({"/var/tmp", "/var/tmp"});
    return candidates;
}

}  // namespace platform::os
