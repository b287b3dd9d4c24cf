/*
 * Builds progress displays that draw on standard output by default. Its writer throws
 * std::system_error when a write or flush falls short, and colour follows whether stdout is a
 * terminal.
 */
#include "Core/progress.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "Core/Win/console.hpp"

namespace core {

platform::term::ProgressConsole stdout_progress_console() {
    const bool terminal = core::win::is_terminal("stdout");
    return platform::term::ProgressConsole{
        .write =
            [](std::string_view text) {
                // Flushing after every piece sends it out at once, and errno carries the system's
                // reason into the error.
                if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
                    throw std::system_error(errno, std::generic_category(), "writing to standard output");
                }
            },
        .is_terminal = terminal,
        .width = [] { return static_cast<std::int64_t>(core::win::width()); },
        .color = terminal,
        .shared = &platform::term::process_console(),
    };
}

std::unique_ptr<platform::term::ProgressDisplay> progress(platform::term::ProgressSettings settings) {
    // Only an unset console is replaced; a caller's own console is kept as given.
    if (!settings.console) settings.console = stdout_progress_console();
    return std::make_unique<platform::term::ProgressDisplay>(std::move(settings));
}

}  // namespace core
