#pragma once
// The process's warning channel: any layer issues a warning here; the console library installs
// the printer that shows it. A message from one source location is shown once per process.
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>

namespace core {

/// The kind of a warning; its text form is `name`.
struct WarningCategory {
    std::string name;
    friend bool operator==(const WarningCategory&, const WarningCategory&) = default;
};

/// The plain user-warning category.
const WarningCategory& user_warning();

/// Shows one warning. Arguments: message, category, source file name, line number.
using WarningPrinter = std::function<void(const std::string& message, const WarningCategory& category,
                                          const std::string& filename, std::uint_least32_t line)>;

/// Issues a warning attributed to `location`. The first time a given message is issued from a
/// given file and line it goes to the installed printer; later ones are dropped. Safe to call
/// from any thread.
void issue_warning(const std::string& message, const WarningCategory& category = user_warning(),
                   const std::source_location& location = std::source_location::current());

/// Same, with the location given as file name and line (for warnings about user files).
void issue_warning_at(const std::string& message, const WarningCategory& category, const std::string& filename,
                      std::uint_least32_t line);

/// Replaces the printer; an empty function restores the plain default, which writes
/// "<file>:<line>: <category>: <message>\n" to standard error.
void set_warning_printer(WarningPrinter printer);

/// Forgets which warnings were shown (tests only).
void reset_warnings_shown_for_tests();

}  // namespace core
