#pragma once
// Where temporary files may go.
#include <filesystem>
#include <string>
#include <vector>

namespace platform::os {

/// A place for temporary files and where it came from.
struct TempDirCandidate {
    /// What named it: the environment variable ("TMPDIR") or the fixed place itself ("/tmp").
    std::string origin;
    /// Empty when the variable is set to nothing.
    std::filesystem::path path;
};

/// The places for temporary files in the order to try them: on POSIX systems TMPDIR, TEMP and
/// TMP (each when set), then /tmp and /var/tmp; on Windows TMP and TEMP (each when set), then the
/// system's temporary directory. Nothing is checked: the caller tries them and says why one was
/// passed over.
std::vector<TempDirCandidate> temp_dir_candidates();

}  // namespace platform::os
