/*
 * Gives access to the shared "vq" logger and adapts a logger and level into a function taking a
 * format and a list of values. Helpers that build messages use it without depending on a logger
 * type.
 */
#include "velkor/detail/vq/logger.hpp"

#include <stdexcept>

namespace vq {

const core::logging::CallableMsgLoggerAdapter& vq_logger() {
    // The static is created on the first call, and every caller receives the same instance.
    static const core::logging::CallableMsgLoggerAdapter logger = core::logging::getLogger("vq");
    return logger;
}

std::function<void(const std::string&, const std::vector<platform::Value>&)> log_function(
    const core::logging::CallableMsgLoggerAdapter& logger, int level) {
    // The lambda holds its own copy of the adapter and the level, so it can be stored and called
    // later.
    return [logger, level](const std::string& format, const std::vector<platform::Value>& args) {
        switch (args.size()) {
            case 0: logger.log(level, format); break;
            case 1: logger.log(level, format, args[0]); break;
            case 2: logger.log(level, format, args[0], args[1]); break;
            case 3: logger.log(level, format, args[0], args[1], args[2]); break;
            // More than three arguments throws std::logic_error before anything is logged.
            default: throw std::logic_error("log_function takes at most three arguments");
        }
    };
}

}  // namespace vq
