#pragma once
// The manager's command line: its group, loggers and run function.
#include <string>
#include <string_view>
#include <vector>

#include "Core/CmdLine/group.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Platform/Value/value.hpp"

namespace kelomanager {

/// The logger PROG_NAME "." + the last dot-separated component of `name`.
core::logging::CallableMsgLoggerAdapter get_logger(std::string_view name);
/// "kelomanager.entry-point": the parent of the per-command loggers.
core::logging::CallableMsgLoggerAdapter entry_point_logger();
/// "kelomanager.exception": every error the handlers see.
core::logging::CallableMsgLoggerAdapter exception_logger();

/// The manager's group, made on first use: the common options, the help options, the
/// epilog, the call logging of its commands and the error handling with the exception logger.
core::cmdline::Group& kelomanager_group();

/// Registers the commands, in the order of help: nop, force-error, force-user-error,
/// raise-stop-and-explore, extract. Once per process.
void load_commands();

/// Parses `args` (the arguments after the program path) and runs the command, inside the
/// runner's guard; returns the command's result (0 after help).
platform::Value run_kelomanager(const std::vector<std::string>& args);

}  // namespace kelomanager
