/*
 * Holds the two process-wide logging values, the level text and the log file name, behind one
 * mutex. For both, the first stored value wins. The executable-path provider used to derive a
 * default file name can be replaced, and resetting clears the two values but keeps the provider.
 */
#include "Core/Logging/logging_globals.hpp"

#include <mutex>
#include <stdexcept>

#include "Core/App/program_location.hpp"
#include "Platform/Os/path_text.hpp"

namespace core::logging {
namespace {

struct Globals {
    std::mutex mutex;
    std::optional<std::string> level;
    std::optional<std::string> log_filename;
    std::function<std::filesystem::path()> exe_filename = [] { return core::app::exe_filename(); };
};

Globals& globals() {
    // A function-local static, so the mutex exists before the first caller locks it.
    static Globals g;
    return g;
}

}  // namespace

void set_logging_level(const std::string& level) {
    auto& g = globals();
    const std::lock_guard guard(g.mutex);
    if (!g.level) g.level = level;
}

std::optional<std::string> logging_level() {
    auto& g = globals();
    const std::lock_guard guard(g.mutex);
    return g.level;
}

void set_log_filename(const std::optional<std::filesystem::path>& name) {
    auto& g = globals();
    const std::lock_guard guard(g.mutex);
    // Returns before any default is computed, so an earlier explicit or derived name stays.
    if (g.log_filename) return;
    if (name) {
        g.log_filename = name->string();
        return;
    }
    // The provider can be replaced by an empty function.
    if (!g.exe_filename) throw std::logic_error("set_log_filename: the executable's path is not known");
    std::filesystem::path exe = g.exe_filename();
    // For example, "/opt/app/kelo" becomes "/opt/app/kelo.log" and "tool.exe" becomes "tool.log".
    exe.replace_extension(".log");
    g.log_filename = platform::os::path_to_utf8(exe);
}

std::optional<std::string> log_filename() {
    auto& g = globals();
    const std::lock_guard guard(g.mutex);
    return g.log_filename;
}

void set_exe_filename_provider(std::function<std::filesystem::path()> provider) {
    auto& g = globals();
    const std::lock_guard guard(g.mutex);
    g.exe_filename = std::move(provider);
}

void reset_logging_globals() {
    auto& g = globals();
    const std::lock_guard guard(g.mutex);
    // The exe_filename provider is left as it was.
    g.level.reset();
    g.log_filename.reset();
}

}  // namespace core::logging
