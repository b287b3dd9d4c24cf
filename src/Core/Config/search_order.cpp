/*
 * Builds the list of places where a configuration file is looked for, and picks out the ones that
 * exist and may be used. default_config_file_search_order assembles six places from the platform
 * folders, the home directory, the executable's folder and the working directory. The helpers
 * below add the application part and fall back to "." when a folder cannot be found.
 * find_config_files then walks a given order front to back and keeps the regular files that
 * why_untrusted accepts. Each step is logged through one shared logger.
 */
#include "Core/Config/search_order.hpp"

#include <system_error>

#include "Core/App/program_location.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Platform/Dirs/executable_path.hpp"
#include "Platform/Dirs/standard_dirs.hpp"

namespace core::config {

namespace fs = std::filesystem;
using core::filetools::native_text;
using core::filetools::utf8_to_path;
using platform::Value;

namespace {

// The logger is made once, on first use, and every later call reuses it.
const core::logging::CallableMsgLoggerAdapter& search_order_logger() {
    static const core::logging::CallableMsgLoggerAdapter log = core::logging::getLogger("Core.Config.search_order");
    return log;
}

fs::path with_app_part(fs::path dir, const std::string& author, const std::string& app,
                       const std::optional<std::string>& version) {
    // An empty author adds no folder, so no author and author "" both give site/app/2.1 for app
    // "app" and version "2.1".
    if (!author.empty()) dir /= utf8_to_path(author);
    dir /= utf8_to_path(app);
    if (version) dir /= utf8_to_path(*version);
    return dir;
}

fs::path executable_dir() {
    fs::path dir = core::app::exe_filename().parent_path();
    if (!dir.empty()) return dir;
    // A bare program name was found through PATH: its directory is not the current one.
    const auto running = platform::dirs::running_executable_path();
    // When the running executable's path cannot be found either, "." stands for its folder.
    return running ? running->parent_path() : fs::path(".");
}

// Why the file may not configure this program; a file that cannot even be opened is left to
// the reader, which names the reason.
std::optional<std::string> why_untrusted(const fs::path& file) {
    try {
        // The file is opened with its final link followed and without waiting, and the opened
        // file's own check gives the reason, or none.
        return core::filetools::RawFile(file, core::filetools::FinalLink::follow, core::filetools::OpenWait::never)
            .why_untrusted();
    } catch (const fs::filesystem_error&) {
        // A failure to open gives no reason, so the file still counts as found, and the reader
        // later reports why it cannot be read.
        return std::nullopt;
    }
}

fs::path current_dir() {
    std::error_code ec;
    fs::path dir = fs::current_path(ec);
    // An unreadable current directory gives "." instead of an exception.
    return ec ? fs::path(".") : dir;
}

}  // namespace

SearchOrder default_config_file_search_order(const std::string& name, const std::optional<std::string>& app_name,
                                             const std::optional<std::string>& app_author,
                                             const std::optional<std::string>& app_version) {
    // Not value_or: the program's own name is asked for (and logged as taken) only when none is given.
    const std::string app = app_name ? *app_name : core::app::default_app_name();
    // A null author becomes "", which with_app_part treats as no author.
    const std::string author = app_author.value_or("");
    const fs::path home = platform::dirs::home_dir();
    // The order runs from lowest to highest priority, so a file in the current working directory
    // outranks a file of the same name in any earlier place.
    return SearchOrder{
        {"site config directory", with_app_part(platform::dirs::site_config_dir(), author, app, app_version), name},
        {"hidden subdirectory of home directory", home / utf8_to_path("." + app), name},
        {"home directory", home, "." + name},
        {"user config directory", with_app_part(platform::dirs::user_config_dir(), author, app, app_version), name},
        {"application executable directory", executable_dir(), name},
        {"current working directory", current_dir(), name},
    };
}

std::vector<fs::path> find_config_files(const SearchOrder& order) {
    std::vector<fs::path> found;
    for (const SearchPlace& place : order) {
        search_order_logger().debug("Checking %s (%s) for file %s", place.label, place.directory, place.file_name);
        const fs::path candidate = place.directory / utf8_to_path(place.file_name);
        std::error_code ec;
        // The error code keeps a missing or unreadable place from throwing, and a directory that
        // carries the file's name counts as absent.
        if (!fs::is_regular_file(candidate, ec)) {
            search_order_logger().debug("%s not found", candidate);
            continue;
        }
        // Trust is checked only once the file is known to exist, so a missing place never raises a
        // warning.
        if (const auto why = why_untrusted(candidate)) {
            search_order_logger().warning("Ignoring configuration file %s: %s", Value(native_text(candidate)),
                                          Value(*why));
            continue;
        }
        search_order_logger().debug("Found file %s", candidate);
        // Found paths keep the order of the places, so a later path has the higher priority.
        found.push_back(candidate);
    }
    return found;
}

}  // namespace core::config
