#pragma once
// The guard that says what was being done when a step failed.
#include <exception>
#include <string_view>
#include <utility>

namespace core::app {

namespace detail {
/// Throws UserError "while {operation}" with the error being handled as its cause.
[[noreturn]] void throw_in_context(std::string_view operation);
}  // namespace detail

/// Runs `body` and gives back what it returns. An ordinary error (any std::exception, user errors
/// included) that leaves `body` is replaced by a UserError "while " + operation whose cause is
/// that error, so nested guards build a chain, outermost first. Exit requests and user breaks,
/// which are no std::exception, pass through unchanged.
///
///     const std::string text = operation_context("reading configuration file", [&] { return read(path); });
template <class Body>
decltype(auto) operation_context(std::string_view operation, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception&) {
        detail::throw_in_context(operation);
    }
}

}  // namespace core::app
