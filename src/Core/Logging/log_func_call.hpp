#pragma once
// Call logging: a wrapper that logs each call of a function with its named arguments at DEBUG.
#include <functional>
#include <source_location>
#include <string>
#include <utility>

#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Platform/Value/value.hpp"

namespace core::logging {

/// Logs "calling " and the call rendered by `format_function_call` (name and the named
/// arguments, confidential values masked) at DEBUG; the record's location is `where`.
void log_call(const CallableMsgLoggerAdapter& log, const std::string& func_name, const platform::Mapping& args,
              const std::source_location& where);

/// Wraps `f`, which takes its call's arguments by parameter name (only those actually passed,
/// in parameter order). Each call of the wrapper logs it through `log` when DEBUG is enabled
/// there (nothing is rendered or masked otherwise), then calls `f` with the same arguments and
/// returns its result; errors of `f` pass through. C++ has no reflection, so the caller names
/// the function and its arguments. The records carry the location where the wrapper was made.
template <class R>
std::function<R(const platform::Mapping&)> log_func_call(CallableMsgLoggerAdapter log, std::string func_name,
                                                         std::function<R(const platform::Mapping&)> f,
                                                         std::source_location where = std::source_location::current()) {
    return [log, name = std::move(func_name), f = std::move(f), where](const platform::Mapping& args) -> R {
        if (log.isEnabledFor(DEBUG)) log_call(log, name, args, where);
        return f(args);
    };
}

/// The same for a plain logger of the facility.
template <class R>
std::function<R(const platform::Mapping&)> log_func_call(platform::logging::Logger& log, std::string func_name,
                                                         std::function<R(const platform::Mapping&)> f,
                                                         std::source_location where = std::source_location::current()) {
    return log_func_call(CallableMsgLoggerAdapter(log), std::move(func_name), std::move(f), where);
}

}  // namespace core::logging
