#pragma once
// The places where configuration files are looked for, in order of rising priority.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace core::config {

/// One place to look: a label for the log, a directory and the file name looked for in it.
struct SearchPlace {
    std::string label;
    std::filesystem::path directory;
    std::string file_name;
    friend bool operator==(const SearchPlace&, const SearchPlace&) = default;
};

/// Places in order; a later place has the higher priority.
using SearchOrder = std::vector<SearchPlace>;

/// The six places for the file `name` of an application (null name: `default_app_name`; null or
/// empty author: none; null version: none), with a = the application name and the application
/// part = author (when not empty) / a / version (when given):
///
/// 1. "site config directory": the machine-wide configuration folder / application part, `name`
/// 2. "hidden subdirectory of home directory": home / ("." + a), `name`
/// 3. "home directory": home, "." + `name`
/// 4. "user config directory": the per-user configuration folder / application part, `name`
/// 5. "application executable directory": the running executable's directory, `name`
/// 6. "current working directory": the current directory, `name`
SearchOrder default_config_file_search_order(const std::string& name,
                                             const std::optional<std::string>& app_name = std::nullopt,
                                             const std::optional<std::string>& app_author = std::nullopt,
                                             const std::optional<std::string>& app_version = std::nullopt);

/// The places' files that exist as regular files (links followed) and may configure this
/// program, in search order: a file is used only when its owner is the running user or the
/// administrator (root; on Windows SYSTEM or the Administrators group) and, on POSIX systems,
/// neither its group nor others may write to it, so that a file another user left in a shared
/// place (a world-writable current directory) is never obeyed. Such a file is skipped with one
/// WARNING naming it and the reason. Logs each check at debug level; creates nothing.
std::vector<std::filesystem::path> find_config_files(const SearchOrder& order);

}  // namespace core::config
