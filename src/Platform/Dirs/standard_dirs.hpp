#pragma once
// The platform's standard per-user and machine-wide directories, without any application part:
// callers append their own author, name and version where they keep files.
#include <filesystem>

namespace platform::dirs {

/// The user's home directory: HOME on POSIX systems (the password database when unset),
/// the profile folder on Windows.
std::filesystem::path home_dir();

/// Per-user data: $XDG_DATA_HOME or ~/.local/share; the roaming AppData folder on Windows.
std::filesystem::path user_data_dir();

/// Per-user configuration: $XDG_CONFIG_HOME or ~/.config; the local AppData folder on Windows.
std::filesystem::path user_config_dir();

/// Per-user cache: $XDG_CACHE_HOME or ~/.cache; the local AppData folder on Windows.
std::filesystem::path user_cache_dir();

/// Per-user logs: $XDG_STATE_HOME or ~/.local/state; "Logs" under the local AppData folder on
/// Windows.
std::filesystem::path user_log_dir();

/// Machine-wide data: the first entry of $XDG_DATA_DIRS or /usr/local/share; ProgramData on
/// Windows.
std::filesystem::path site_data_dir();

/// Machine-wide configuration: the first entry of $XDG_CONFIG_DIRS or /etc/xdg; ProgramData on
/// Windows.
std::filesystem::path site_config_dir();

}  // namespace platform::dirs
