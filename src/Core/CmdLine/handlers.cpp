/*
 * Turns errors that escape a command into what the user sees. Each error is first classified by
 * rethrowing the exception_ptr against a base type. The standard handler then logs it, writes its
 * console text and raises core::ExitRequest with its status. handling_exceptions,
 * call_in_exc_handling_context and the decorator route errors through a handler and rethrow the
 * original when it does not absorb it. handle_user_error itself never returns true, so it ends a
 * run only by throwing ExitRequest.
 */
#include "Core/CmdLine/handlers.hpp"

#include <cstdio>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/error_format.hpp"
#include "Core/Inspect/exception_report.hpp"
#include "Core/errors.hpp"
#include "Platform/Cli/errors.hpp"

namespace core::cmdline {
namespace {

// Rethrowing and catching by base type also matches subclasses; the pointer itself is left
// unchanged.
bool is_exit_request(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const core::ExitRequest&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool is_parser_error(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::cli::CliError&) {
        return true;
    } catch (...) {
        return false;
    }
}

void write_console(const std::string& text) {
    // A plain write: not the echo channel, so neither indented nor silenced by quiet mode.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

bool handle_user_error(const std::exception_ptr& error, const ExceptionLogger& logger) {
    // Exit requests, including ones raised by an earlier handler, pass through without being
    // logged or printed again.
    if (is_exit_request(error)) return false;
    // Empty for errors that are not user-facing; those are logged with their own message and not
    // printed to the console.
    const auto facing = get_err_msg_log_msg_and_code(error);
    if (logger) {
        const std::string text = facing ? facing->log : error_message(error);
        if (logger->isEnabledFor(core::logging::DEBUG)) {
            // Built only when DEBUG is enabled; its trailing newline is dropped so the log record
            // does not end with an empty line.
            std::string trace = core::inspect::unhandled_error_report(error);
            if (!trace.empty() && trace.back() == '\n') trace.pop_back();
            logger->error("%s", platform::Value(text), core::logging::exc_info(error, std::move(trace)));
        } else {
            logger->error("%s", platform::Value(text));
        }
    }
    if (facing) {
        write_console(facing->console);
        // In debug mode no exit request is raised, so false lets the original error go on with its
        // full stack.
        if (!debug_ctx().debug()) throw core::ExitRequest{facing->code};
    }
    return false;
}

bool handle_parser_error(const std::exception_ptr& error, const ExceptionLogger& logger) {
    if (!is_parser_error(error)) return false;
    return handle_user_error(error, logger);
}

void handling_exceptions(const std::function<void()>& body, const ExceptionHandler& handler) {
    try {
        body();
    } catch (...) {
        const auto error = std::current_exception();
        // Without a handler, handle_user_error runs with no logger, so errors are printed but not
        // logged.
        const bool absorbed = handler ? handler(error) : handle_user_error(error);
        // A bare throw rethrows the original exception object, keeping its type for outer
        // handlers.
        if (!absorbed) throw;
    }
}

void handling_parser_error(const std::function<void()>& body, const ExceptionLogger& logger) {
    handling_exceptions(body,
                        [&logger](const std::exception_ptr& error) { return handle_parser_error(error, logger); });
}

platform::Value call_in_exc_handling_context(const std::function<platform::Value()>& f,
                                             const ExceptionHandler& handler) {
    // With no handler there is no try block, so errors from f go straight to the caller.
    if (!handler) return f();
    try {
        return f();
    } catch (...) {
        // An absorbed error makes the call return true instead of f's result.
        if (handler(std::current_exception())) return platform::Value(true);
        throw;
    }
}

platform::cli::Callback handle_exceptions_decorator(platform::cli::Callback f, ExceptionHandler handler) {
    if (!handler) handler = [](const std::exception_ptr& error) { return handle_user_error(error); };
    return
        [f = std::move(f), handler = std::move(handler)](platform::cli::Context& ctx, const platform::Mapping& params) {
            // f and the handler live in the closure; ctx and params are captured by reference only
            // for this one call.
            return call_in_exc_handling_context([&] { return f(ctx, params); }, handler);
        };
}

}  // namespace core::cmdline
