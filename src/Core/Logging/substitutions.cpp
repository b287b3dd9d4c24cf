/*
 * Builds the ordered mapping of substitution variables from the platform's standard directories,
 * the executable's directory, the stored log file name and the application details, then lays the
 * process-wide extra entries over it. The extras live in one function-local static guarded by a
 * mutex: set_substitution writes them, _get_substitutions applies them last, and
 * detail::reset_substitutions empties them.
 */
#include "Core/Logging/substitutions.hpp"

#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "Core/App/program_location.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Logging/logging_globals.hpp"
#include "Platform/Dirs/executable_path.hpp"
#include "Platform/Dirs/standard_dirs.hpp"

namespace core::logging {
namespace {

struct Extras {
    std::mutex mutex;
    // In the order first set; a later value of a name replaces the earlier one in its place.
    std::vector<std::pair<std::string, std::string>> entries;
};

// The state is constructed on the first call, so its mutex exists before any caller can lock it.
Extras& extras() {
    static Extras state;
    return state;
}

// The directory of the real executable file: the command line may name it by a bare name
// found through PATH, whose directory would be empty.
std::filesystem::path exe_dir() {
    // When the running executable's path cannot be found, the program location is made absolute
    // against the current directory instead.
    if (auto exe = platform::dirs::running_executable_path()) return exe->parent_path();
    return std::filesystem::absolute(core::app::exe_filename()).parent_path();
}

std::string native(const std::filesystem::path& path) { return core::filetools::native_text(path); }

}  // namespace

std::optional<std::string> set_substitution(const std::string& name, const std::string& value) {
    const std::lock_guard lock(extras().mutex);
    for (auto& [stored_name, stored_value] : extras().entries) {
        // A repeated name keeps its position and hands back the old value: setting EXE_DIR to
        // "dest" and then to "other dest" returns "dest".
        if (stored_name == name) return std::exchange(stored_value, value);
    }
    extras().entries.emplace_back(name, value);
    return std::nullopt;
}

platform::Mapping _get_substitutions(const std::string& app_name, const std::optional<std::string>& app_author,
                                     const std::optional<std::string>& app_version) {
    namespace dirs = platform::dirs;
    platform::Mapping variables{
        {"HOME", native(dirs::home_dir())},
        {"EXE_DIR", native(exe_dir())},
        {"USER_DIR", native(dirs::home_dir())},
        {"USER_DATA_DIR", native(dirs::user_data_dir())},
        {"USER_CONFIG_DIR", native(dirs::user_config_dir())},
        {"USER_CACHE_DIR", native(dirs::user_cache_dir())},
        {"SITE_DATA_DIR", native(dirs::site_data_dir())},
        {"SITE_CONFIG_DIR", native(dirs::site_config_dir())},
        {"USER_LOG_DIR", native(dirs::user_log_dir())},
        {"CLI_LOG_FILENAME", log_filename().value_or("")},
    };
    if (!app_name.empty()) variables.set("APP_NAME", app_name);
    if (app_author && !app_author->empty()) variables.set("APP_AUTHOR", *app_author);
    if (app_version && !app_version->empty()) variables.set("APP_VERSION", *app_version);
    // The lock is taken only after the directory lookups, so none of those calls runs while it is
    // held.
    const std::lock_guard lock(extras().mutex);
    // Applied last, so an extra with a table name, such as EXE_DIR, overrides that value in its
    // place, while new names follow in the order first set.
    for (const auto& [name, value] : extras().entries) variables.set(name, value);
    return variables;
}

namespace detail {
void reset_substitutions() {
    const std::lock_guard lock(extras().mutex);
    extras().entries.clear();
}
}  // namespace detail

}  // namespace core::logging
