#pragma once
// The logging facility's own names for configurations: its handlers, formatter and filter, and
// the standard output streams.

namespace platform::logging {

class ConfigRegistry;

/// Registers "logging.StreamHandler", "logging.FileHandler",
/// "logging.handlers.RotatingFileHandler", "logging.handlers.TimedRotatingFileHandler",
/// "logging.NullHandler", "logging.Formatter", "logging.Filter", "ext://sys.stdout" and
/// "ext://sys.stderr".
void register_builtin_factories(ConfigRegistry& registry);

}  // namespace platform::logging
