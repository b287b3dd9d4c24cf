/*
 * Answers whether standard output is a terminal and how wide it is, letting two environment
 * variables override the console. Both answers are parsed on first use and kept in one
 * process-wide struct guarded by a mutex. stdout_columns reads the width variable only while the
 * terminal answer is true. The reset function clears both answers so tests can change the
 * environment between runs.
 */
#include "velkor/detail/vq/terminal_detection.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "Core/Win/console.hpp"
#include "Core/warning_channel.hpp"
#include "Platform/Value/value.hpp"
#include "velkor/detail/vq/env_options.hpp"

namespace vq {
namespace {

constexpr const char* IS_TERMINAL_VAR = "VQ_STDOUT_IS_TERMINAL";
constexpr const char* WIDTH_VAR = "VQ_STDOUT_WIDTH";
// Kept as text so the default goes through the same integer parse as a set value.
constexpr const char* DEFAULT_WIDTH = "80";

// The answers are computed on first use and kept; a failed parse keeps nothing, so every
// later use fails the same way.
struct Answers {
    std::mutex mutex;
    // A separate flag is needed because nullopt in terminal is itself a kept answer: the variable
    // is unset and the console decides.
    bool have_terminal = false;
    std::optional<bool> terminal;
    // Holds a value only after a successful parse.
    std::optional<std::int64_t> width;
};

Answers& answers() {
    // Function-local static: built on the first call, with thread-safe initialisation.
    static Answers instance;
    return instance;
}

std::optional<bool> terminal_answer() {
    Answers& a = answers();
    const std::lock_guard lock(a.mutex);
    if (!a.have_terminal) {
        const std::optional<std::string> raw = env_value(IS_TERMINAL_VAR);
        const std::function<std::optional<bool>(const std::optional<std::string>&)> parse =
            [](const std::optional<std::string>& text) {
                // An unset variable yields nullopt, which stdout_is_terminal treats as "ask the
                // console".
                return text ? bool_option(platform::Value(*text)) : std::nullopt;
            };
        // If parsing throws, have_terminal stays false, so the next call reads and fails again
        // with the same error.
        const std::optional<bool> result = parse_env_var(parse, "bool", IS_TERMINAL_VAR, raw);
        // Runs only on the parse that gets kept, so the warning appears once per kept answer; *raw
        // is set whenever result is true.
        if (result.value_or(false) && !env_value(WIDTH_VAR)) {
            core::issue_warning(std::string(IS_TERMINAL_VAR) + " is set to " + *raw + " but " + WIDTH_VAR +
                                " is not set. Using default terminal width of 80 characters.");
        }
        a.terminal = result;
        a.have_terminal = true;
    }
    return a.terminal;
}

std::int64_t width_answer() {
    Answers& a = answers();
    const std::lock_guard lock(a.mutex);
    if (!a.width) {
        const std::function<std::int64_t(const std::optional<std::string>&)> parse =
            [](const std::optional<std::string>& text) { return int_option(*text); };
        // A throw leaves width empty, so every later call that needs the width parses and fails
        // again.
        a.width = parse_env_var(parse, "integer", WIDTH_VAR, env_value(WIDTH_VAR).value_or(DEFAULT_WIDTH));
    }
    return *a.width;
}

}  // namespace

bool stdout_is_terminal() {
    // The console is asked only when the environment does not answer.
    if (const std::optional<bool> overridden = terminal_answer()) return *overridden;
    return core::win::is_terminal("stdout");
}

std::int64_t stdout_columns() {
    // A false or unset terminal answer goes to the console width without reading the width
    // variable, so a bad width is ignored then.
    if (terminal_answer().value_or(false)) return width_answer();
    return static_cast<std::int64_t>(core::win::width());
}

void reset_terminal_answers_for_tests() {
    Answers& a = answers();
    const std::lock_guard lock(a.mutex);
    // Cleared under the same mutex that guards the lazy reads.
    a.have_terminal = false;
    a.terminal.reset();
    a.width.reset();
}

}  // namespace vq
