#pragma once
// The installer's command line: its command, loggers, logging-configuration locator and run
// function.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Core/CmdLine/configure_logging.hpp"
#include "Core/CmdLine/group.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Platform/Value/value.hpp"

namespace install_kelomanager {

/// "install-kelomanager.exception": every error the handlers see.
core::logging::CallableMsgLoggerAdapter exception_logger();

/// The installation's log file, asked when no --log-file is given: sets "EXE_DIR" as
/// `locate_logging_config` does and returns the manager's log file there
/// (`kelomanager::log_file_in_exe_dir`), so that an installation and the manager's later runs
/// log into one file. Must be called while the installer's command runs.
std::optional<std::filesystem::path> installation_log_file(const std::optional<std::string>& app_name,
                                                           const std::optional<std::string>& app_author,
                                                           const std::optional<std::string>& app_version);

/// The locator of the logging configuration, asked when no --logging-config is given (the
/// application's name, author and version are not used): sets the logging substitution
/// "EXE_DIR" to the running command's DEST_DIR, so that the manager's configuration logs into
/// the destination, where the manager will run, and returns the manager's
/// "kelomanager-logging.yaml" in the source directory, logged at DEBUG as "Default log file is
/// %s". Must be called while the installer's command runs (its parsed values are read from
/// the current context).
std::optional<std::filesystem::path> locate_logging_config(const std::optional<std::string>& app_name,
                                                           const std::optional<std::string>& app_author,
                                                           const std::optional<std::string>& app_version);

/// The installer's single command, made on first use: help text, DEST_DIR with its default,
/// the common options with the manager's application name for logging, the plain help layout,
/// and the error handling with the exception logger.
core::cmdline::Command& install_command();

/// Parses `args` (the arguments after the program path) and runs the installation inside the
/// runner's guard; returns the command's result (0 after help).
platform::Value run_install_kelomanager(const std::vector<std::string>& args);

}  // namespace install_kelomanager
