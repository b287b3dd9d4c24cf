#pragma once
// Error handlers: each failure that reaches one is written for the user, logged, and turned
// into an exit request with its status, or let go on.
#include <exception>
#include <functional>
#include <optional>

#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Platform/Cli/command.hpp"
#include "Platform/Value/value.hpp"

namespace core::cmdline {

/// Gets an error being handled; true absorbs it, false lets it go on unchanged.
using ExceptionHandler = std::function<bool(const std::exception_ptr& error)>;
/// The program's exception logger, when it has one.
using ExceptionLogger = std::optional<core::logging::CallableMsgLoggerAdapter>;

/// The standard handler. Classifies the error; logs at ERROR on `logger` the log text (or, for
/// an error that is not user-facing, its own message), with the error attached when the
/// logger is enabled for DEBUG; writes a user-facing error's console text and a newline to
/// standard output (not indented, also in quiet mode) and, unless debug mode is on, throws
/// core::ExitRequest with its status. Never absorbs: without an exit request the error goes
/// on. Exit requests pass untouched and unlogged.
bool handle_user_error(const std::exception_ptr& error, const ExceptionLogger& logger = std::nullopt);

/// `handle_user_error` for the parser's own errors (usage errors and its other reports);
/// every other error goes on.
bool handle_parser_error(const std::exception_ptr& error, const ExceptionLogger& logger = std::nullopt);

/// Runs `body`; every error from it, of every kind, goes to `handler` (default
/// `handle_user_error`): absorbed on true, re-raised unchanged on false.
void handling_exceptions(const std::function<void()>& body, const ExceptionHandler& handler = {});

/// `handling_exceptions` with `handle_parser_error` bound to `logger`.
void handling_parser_error(const std::function<void()>& body, const ExceptionLogger& logger = std::nullopt);

/// Calls `f`. With a handler, an error from `f` goes to it: on true the call returns true, on
/// false the error is re-raised.
platform::Value call_in_exc_handling_context(const std::function<platform::Value()>& f,
                                             const ExceptionHandler& handler = {});

/// Wraps a command callback so that each call runs through `call_in_exc_handling_context`
/// with `handler` (default `handle_user_error`).
platform::cli::Callback handle_exceptions_decorator(platform::cli::Callback f, ExceptionHandler handler = {});

}  // namespace core::cmdline
