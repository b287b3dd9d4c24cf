/*
 * Finds the standard POSIX directories from the XDG variables, falling back to places under the
 * home directory or to fixed system paths. Home comes from HOME, or from the password database
 * when HOME is unset or empty. Per-user directories go through xdg_home; machine-wide ones take
 * the first entry of a colon-separated list through xdg_first.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Dirs/standard_dirs.hpp"

namespace platform::dirs {
namespace {

namespace fs = std::filesystem;

// XDG says a relative path in these variables is invalid and must be ignored.
const char* absolute_env(const char* name) {
    // Returns null both for an unset variable and for a relative value.
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

fs::path xdg_home(const char* name, const fs::path& below_home) {
    if (const char* value = absolute_env(name)) return value;
    return home_dir() / below_home;
}

// Example: "/sd1:/sd2" gives "/sd1". With no colon, find returns npos and substr keeps the whole
// value.
fs::path xdg_first(const char* name, const char* fallback) {
    const char* value = absolute_env(name);
    if (value == nullptr) return fallback;
    const std::string list(value);
    return list.substr(0, list.find(':'));
}

}  // namespace

fs::path home_dir() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    // sysconf returns -1 when there is no fixed limit; a 16384-byte buffer is used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    // "/" is the result when the user has no entry or no home directory in the database.
    return "/";
}

fs::path user_data_dir() { return xdg_home("XDG_DATA_HOME", ".local/share"); }
fs::path user_config_dir() { return xdg_home("XDG_CONFIG_HOME", ".config"); }
fs::path user_cache_dir() { return xdg_home("XDG_CACHE_HOME", ".cache"); }
fs::path user_log_dir() { return xdg_home("XDG_STATE_HOME", ".local/state"); }
fs::path site_data_dir() { return xdg_first("XDG_DATA_DIRS", "/usr/local/share"); }
fs::path site_config_dir() { return xdg_first("XDG_CONFIG_DIRS", "/etc/xdg"); }

}  // namespace platform::dirs
