/*
 * Each warn overload first logs the message and then hands it to the core warning channel under
 * the plain user category, with the caller's source location. The channel passes the warnings it
 * shows to whichever printer is set. install_warning_printer makes that printer show_warning,
 * which builds its text with format_warning.
 */
#include "velkor/detail/vq/warnings.hpp"

#include "Core/CmdLine/colors.hpp"

namespace vq {

void warn(const LogFunction& log_warning, const std::string& message, const std::source_location& location) {
    // The message goes in as the argument of "%s", so a percent sign inside it is printed as text
    // and never read as a format directive.
    log_warning("%s", {platform::Value(message)});
    core::issue_warning(message, core::user_warning(), location);
}

void warn(const core::logging::CallableMsgLoggerAdapter& logger, const std::string& message,
          const std::source_location& location) {
    logger.warning("%s", platform::Value(message));
    core::issue_warning(message, core::user_warning(), location);
}

std::string format_warning(const std::string& message, const core::WarningCategory& category,
                           const std::string& filename, std::uint_least32_t line) {
    // The plain user category is found by comparing it with core::user_warning(). Any other
    // category prints its own name, such as "DeprecationWarning".
    const std::string category_text = category == core::user_warning() ? "User warning" : category.name;
    return core::cmdline::dark_gray(platform::Value(filename + ":" + std::to_string(line) + ": ")) + category_text +
           ": " + core::cmdline::yellow(platform::Value(message)) + "\n";
}

void show_warning(const std::string& message, const core::WarningCategory& category, const std::string& filename,
                  std::uint_least32_t line, std::FILE* stream) {
    std::FILE* out = stream ? stream : stderr;
    const std::string text = format_warning(message, category, filename, line);
    std::fwrite(text.data(), 1, text.size(), out);
    // The flush makes the text reach the stream before the call returns, so a reader that rewinds
    // the stream right after, as the tests do, sees all of it.
    std::fflush(out);
}

void install_warning_printer() {
    // The installed lambda passes no stream, so warnings shown through the channel always go to
    // standard error.
    core::set_warning_printer([](const std::string& message, const core::WarningCategory& category,
                                 const std::string& filename,
                                 std::uint_least32_t line) { show_warning(message, category, filename, line); });
}

}  // namespace vq
