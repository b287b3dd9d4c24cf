#pragma once
// The wrapper that gives a group or command the six common options and configures logging
// each time it is invoked, before its own function runs.
#include <optional>
#include <string>

#include "Core/CmdLine/option.hpp"
#include "Core/Logging/configure_logging.hpp"

namespace core::cmdline {

/// Computes a path from the application's name, author and version (nothing: the default).
using GetPathFn = core::logging::AppPathFunction;

struct LoggingSettings {
    bool configure_logging = true;
    GetPathFn get_logging_cfg{};
    GetPathFn get_log_file{};
    std::optional<std::string> app_name{};
    std::optional<std::string> app_author{};
    std::optional<std::string> app_version{};
};

/// Attaches --verbose, --quiet, --debug (each unless already there), --logging-config FILE,
/// --log-file FILE and --debug-logging-config, in this order, and wraps the callback: when
/// invoked, it shows the configuration process on standard error if --debug-logging-config is
/// on, takes the values of --log-file and --logging-config out of the arguments (the function
/// never receives them), finds the application name from the program name when none was
/// given, configures logging (`core::logging::configure_logging`) with the mode options of
/// `debug_ctx`, then calls the function. Errors of the configuration leave before the function
/// runs, to the error handling outside this wrapper.
CommandDef configure_logging_decorator(CommandDef f, const LoggingSettings& settings);

/// The same with all settings absent.
CommandDef configure_logging(CommandDef f);

}  // namespace core::cmdline
