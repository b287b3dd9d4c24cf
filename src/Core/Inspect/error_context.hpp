#pragma once
// The error that was being handled when another one was made: the new error's context.
//
// A context is not a cause. A cause (std::throw_with_nested) says "this failed because of
// that", and the deepest cause decides how a failure is classified and shown to the user. An
// error made inside a handler is a failure of its own: it alone decides, and the error it
// interrupted is kept only so that the report of an unexpected end can tell what was going on.
#include <exception>
#include <utility>

namespace core::inspect {

/// The part of an error that carries its context.
class ErrorContext {
public:
    explicit ErrorContext(std::exception_ptr context) noexcept : context_(std::move(context)) {}
    ErrorContext(const ErrorContext&) = default;
    ErrorContext& operator=(const ErrorContext&) = default;
    virtual ~ErrorContext() = default;

    /// The error that was being handled when this one was made.
    const std::exception_ptr& context() const noexcept { return context_; }

private:
    std::exception_ptr context_;
};

/// An error of class E with a context; handlers catch it as E.
template <class E>
class WithErrorContext final : public E, public ErrorContext {
public:
    WithErrorContext(E error, std::exception_ptr context) : E(std::move(error)), ErrorContext(std::move(context)) {}
};

/// `error`, thrown once so that the place where it was made is recorded for its report, with
/// the error being handled by the caller (if any) as its context. Raising it is the caller's
/// business: std::rethrow_exception(with_handled_context(UserError("..."))).
template <class E>
std::exception_ptr with_handled_context(E error) {
    std::exception_ptr context = std::current_exception();
    try {
        if (context) throw WithErrorContext<E>(std::move(error), std::move(context));
        throw std::move(error);
    } catch (...) {
        return std::current_exception();
    }
}

/// The context of `error`, or null when it has none.
std::exception_ptr error_context(const std::exception_ptr& error);

}  // namespace core::inspect
