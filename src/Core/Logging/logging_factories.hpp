#pragma once
// The names logging configurations use for this component's filters, formatters and handlers
// ("ext://Core.Logging." and the class name) and for the logging level ("ext://Core.Logging.level").
namespace core::logging {

/// Registers, once per process, the factories "Core.Logging.AddColorLevelNameFilter",
/// "StripAnsiFilter", "AddLoggerNameShortcutFilter", "AddLoggingScopeIndentFilter",
/// "PrefixedFormatter", "PreciseTimeFormatter", "RotatingBz2FileHandler" and
/// "TimedRotatingFileHandler" (each taking its class's arguments by name and touching its class
/// only when called), the reference "ext://Core.Logging.level", the facility's renderers of
/// attached errors and call stacks, and the masking of confidential values in its reports of
/// handler errors. `getLogger` calls it.
void install_logging_extensions();

}  // namespace core::logging
