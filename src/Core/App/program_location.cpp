/*
 * Keeps the process's command-line arguments and derives from them a cached executable path and
 * application name. All the state sits in one function-local static guarded by its mutex.
 * set_program_arguments fills the arguments, exe_filename caches a path taken from the first
 * argument or from the OS, and default_app_name caches the stem of that path. Later argument
 * changes leave both cached answers alone until reset_program_location clears everything.
 */
#include "Core/App/program_location.hpp"

#include <mutex>
#include <optional>

#include "Core/FileTools/path_text.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Platform/Dirs/executable_path.hpp"

namespace core::app {

namespace {

struct ProgramLocation {
    std::mutex mutex;
    std::vector<std::string> arguments;
    std::optional<std::filesystem::path> exe_filename;
    std::optional<std::string> app_name;
};

ProgramLocation& state() {
    // A function-local static is built on first use, so it exists before any caller reaches it.
    static ProgramLocation location;
    return location;
}

const core::logging::CallableMsgLoggerAdapter& program_location_logger() {
    static const core::logging::CallableMsgLoggerAdapter log = core::logging::getLogger("Core.App.program_location");
    return log;
}

}  // namespace

void set_program_arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Stops at argc or at the first null pointer, whichever comes first.
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
    const std::lock_guard lock(state().mutex);
    state().arguments = std::move(arguments);
}

std::vector<std::string> program_arguments() {
    const std::lock_guard lock(state().mutex);
    return state().arguments;
}

std::filesystem::path exe_filename() {
    std::filesystem::path path;
    {
        const std::lock_guard lock(state().mutex);
        ProgramLocation& s = state();
        if (s.exe_filename) return *s.exe_filename;
        // An empty first argument counts as none. If the OS cannot tell the path either, an empty
        // path is cached.
        if (!s.arguments.empty() && !s.arguments.front().empty()) {
            path = core::filetools::utf8_to_path(s.arguments.front());
        } else {
            path = platform::dirs::running_executable_path().value_or(std::filesystem::path());
        }
        s.exe_filename = path;
    }
    // Logged outside the lock: a log handler may well ask for the executable's name itself.
    program_location_logger().debug("Executable filename: %s", path);
    return path;
}

std::string app_name_of(const std::filesystem::path& exe) {
    return core::filetools::path_to_utf8(exe.filename().stem());
}

std::string default_app_name() {
    {
        const std::lock_guard lock(state().mutex);
        if (state().app_name) return *state().app_name;
    }
    std::string name = app_name_of(exe_filename());
    {
        const std::lock_guard lock(state().mutex);
        // Checked again because the lock was released while exe_filename ran: another thread may
        // have stored a name meanwhile, and the first stored name wins.
        if (state().app_name) return *state().app_name;
        state().app_name = name;
    }
    program_location_logger().debug("Application name taken from main executable name: %s", name);
    return name;
}

namespace detail {
void reset_program_location() {
    const std::lock_guard lock(state().mutex);
    state().arguments.clear();
    state().exe_filename.reset();
    state().app_name.reset();
}
}  // namespace detail

}  // namespace core::app
