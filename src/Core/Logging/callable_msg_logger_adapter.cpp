/*
 * Holds the out-of-line parts of the lazy-message adapter: the arity check a fixed-arity callable
 * goes through, the dispatch between lazy and text messages, and the getLogger entry.
 */
#include "Core/Logging/callable_msg_logger_adapter.hpp"

#include <stdexcept>

#include "Core/Logging/logging_factories.hpp"

namespace core::logging {

// Example: a one-value callable given two arguments throws "takes 1 argument(s), 2 given".
void Message::check_arity(std::span<const platform::Value> args, std::size_t expected) {
    if (args.size() != expected) {
        throw std::invalid_argument("lazy log message takes " + std::to_string(expected) + " argument(s), " +
                                    std::to_string(args.size()) + " given");
    }
}

void CallableMsgLoggerAdapter::dispatch(int level, const Message& msg, platform::List args,
                                        const platform::logging::LogOptions& options) const {
    if (msg.is_callable()) {
        // The log function carries this call's level, keywords and the caller's source location
        // into each record it emits.
        msg.call(LogFn(*logger_, level, options, msg.where()), args);
        return;
    }
    logger_->log_record(level, std::string(msg.text()), std::move(args), options, msg.where());
}

CallableMsgLoggerAdapter getLogger(std::string_view name) {
    install_logging_extensions();
    return CallableMsgLoggerAdapter(platform::logging::get_logger(name));
}

}  // namespace core::logging
