#pragma once
// Making errors that are logged where they are made. Raising them is the caller's business:
// std::rethrow_exception(vq::error<core::UserError>(logger, "...")).
#include <exception>
#include <string>
#include <type_traits>

#include "Core/Inspect/error_context.hpp"
#include "Core/errors.hpp"
#include "Platform/Logging/logger.hpp"
#include "velkor/detail/vq/env_changes.hpp"

namespace vq {

/// An error of class E with `message`. Made while another error is being handled, it carries
/// that error as its context, not as its cause: the new error alone decides how the failure is
/// classified and shown, and the handled one appears only in the report of an unexpected end.
template <class E>
std::exception_ptr make_exception(const std::string& message) {
    return core::inspect::with_handled_context(E(message));
}

/// Logs `message` at ERROR on `logger` (with the current call stack attached unless E is a
/// user error), then makes the error as `make_exception` does.
template <class E, class Logger>
std::exception_ptr error(Logger& logger, const std::string& message) {
    if constexpr (std::is_base_of_v<core::UserError, E>) {
        logger.error("%s", platform::Value(message));
    } else {
        logger.error("%s", platform::Value(message), platform::logging::StackInfo{});
    }
    return make_exception<E>(message);
}

/// Calls `log` with the message, then makes the error as `make_exception` does.
template <class E>
std::exception_ptr make_error(const LogFunction& log, const std::string& message) {
    log("%s", {platform::Value(message)});
    return make_exception<E>(message);
}

}  // namespace vq
