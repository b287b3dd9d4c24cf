#pragma once
// The console library's logger.
#include "Core/Logging/callable_msg_logger_adapter.hpp"

namespace vq {

/// The "vq" logger.
const core::logging::CallableMsgLoggerAdapter& vq_logger();

/// A log function that logs at `level` on `logger` (for helpers that take one level's method).
std::function<void(const std::string&, const std::vector<platform::Value>&)> log_function(
    const core::logging::CallableMsgLoggerAdapter& logger, int level);

}  // namespace vq
