#pragma once
// The extraction's logger and its way of informing the user.
#include <string>

#include "Core/Logging/callable_msg_logger_adapter.hpp"

namespace kelomanager {

/// The logger "kelomanager.extract".
core::logging::CallableMsgLoggerAdapter extract_logger();

/// Logs `text` at INFO on the extraction's logger, then echoes it.
void inform(const std::string& text);

}  // namespace kelomanager
