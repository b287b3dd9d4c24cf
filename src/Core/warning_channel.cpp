/*
 * Routes warnings through one process-wide channel. Each warning is recorded under a mutex by
 * message, category name, file and line, and only a first occurrence reaches the installed printer
 * or the standard-error default. The printer can be swapped at any time under the same mutex.
 */
#include "Core/warning_channel.hpp"

#include <cstdio>
#include <mutex>
#include <set>
#include <tuple>

namespace core {
namespace {

struct Channel {
    std::mutex mutex;
    WarningPrinter printer;
    std::set<std::tuple<std::string, std::string, std::string, std::uint_least32_t>> shown;
};

Channel& channel() {
    static Channel instance;
    return instance;
}

void default_printer(const std::string& message, const WarningCategory& category, const std::string& filename,
                     std::uint_least32_t line) {
    // For example: "a.cpp:12: UserWarning: text".
    const std::string text = filename + ":" + std::to_string(line) + ": " + category.name + ": " + message + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

const WarningCategory& user_warning() {
    static const WarningCategory category{"UserWarning"};
    return category;
}

void issue_warning(const std::string& message, const WarningCategory& category, const std::source_location& location) {
    issue_warning_at(message, category, location.file_name(), location.line());
}

void issue_warning_at(const std::string& message, const WarningCategory& category, const std::string& filename,
                      std::uint_least32_t line) {
    WarningPrinter printer;
    {
        Channel& ch = channel();
        const std::lock_guard lock(ch.mutex);
        // The warning is recorded before printing, so a printer that throws still leaves it marked
        // as shown.
        if (!ch.shown.emplace(message, category.name, filename, line).second) return;
        // A copy is taken so a concurrent set_warning_printer cannot replace the printer during
        // the call.
        printer = ch.printer;
    }
    // Printed outside the lock: a printer may itself issue warnings.
    if (printer) {
        printer(message, category, filename, line);
    } else {
        default_printer(message, category, filename, line);
    }
}

void set_warning_printer(WarningPrinter printer) {
    Channel& ch = channel();
    const std::lock_guard lock(ch.mutex);
    ch.printer = std::move(printer);
}

void reset_warnings_shown_for_tests() {
    Channel& ch = channel();
    const std::lock_guard lock(ch.mutex);
    ch.shown.clear();
}

}  // namespace core
