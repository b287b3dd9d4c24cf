#pragma once
// Configuration from a dictionary (version 1): formatters, filters, handlers, loggers, root.
#include "Platform/Logging/config_registry.hpp"
#include "Platform/Value/value_fwd.hpp"

namespace platform::logging {

/// Applies a configuration (a mapping, or an object showing itself as one). Everything is
/// built first; only when all formatters, filters and handlers could be made are the old
/// handlers closed and the loggers set, so a failing configuration leaves the logging set-up
/// as it was. Throws ConfigError (with the cause nested) naming the part that failed.
void dictConfig(const Value& config);

}  // namespace platform::logging
