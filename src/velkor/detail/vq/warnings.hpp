#pragma once
// Warnings: logged, then issued through the process's warning channel, whose printer this
// library installs when it is initialised.
#include <cstdint>
#include <cstdio>
#include <source_location>
#include <string>

#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Core/warning_channel.hpp"
#include "velkor/detail/vq/env_changes.hpp"

namespace vq {

/// Logs `message` with `log_warning` (a logger's warning method) and issues it as a plain user
/// warning attributed to the caller's source location.
void warn(const LogFunction& log_warning, const std::string& message,
          const std::source_location& location = std::source_location::current());

/// `warn` with a logger: the message is logged at WARNING on it.
void warn(const core::logging::CallableMsgLoggerAdapter& logger, const std::string& message,
          const std::source_location& location = std::source_location::current());

/// The text the printer writes: dark gray "<file>:<line>: ", the category ("User warning" for
/// the plain user category, else its own name), ": ", the message in yellow, "\n".
std::string format_warning(const std::string& message, const core::WarningCategory& category,
                           const std::string& filename, std::uint_least32_t line);

/// Writes `format_warning` to `stream` (nothing: standard error) in one write.
void show_warning(const std::string& message, const core::WarningCategory& category, const std::string& filename,
                  std::uint_least32_t line, std::FILE* stream = nullptr);

/// Makes `show_warning` the process's warning printer. Done once when the library is
/// initialised; calling it again does no harm.
void install_warning_printer();

}  // namespace vq
