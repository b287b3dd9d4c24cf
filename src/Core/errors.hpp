#pragma once
// The errors that reach the user as plain messages, and the two non-error exits.
//
// Cause chains: raise an error from inside a handler with std::throw_with_nested, so that
// the outer error carries the one being handled as its cause. An error that is a failure of
// its own, merely made while another was handled, carries that one as its context instead
// (Core/Inspect/error_context.hpp), which never decides how the failure is shown.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {

/// A failure the user could have prevented (a missing file, a wrong value). Shown as a
/// plain message; the program ends with status 1.
class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A user error about an invalid value.
class UserValueError : public UserError {
public:
    using UserError::UserError;
};

/// A user error made of an ordered, non-empty list of member errors (ordinary errors or groups).
class UserErrorGroup : public UserError {
public:
    /// Throws std::invalid_argument when `members` is empty.
    UserErrorGroup(const std::string& message, std::vector<std::exception_ptr> members);
    const std::vector<std::exception_ptr>& members() const { return members_; }

private:
    std::vector<std::exception_ptr> members_;
};

/// Stops the program with its own message only (status 1); not a user error.
class StopApplication : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A request to end the process with `status`. Deliberately not a std::exception, so that
/// no ordinary handler swallows it while it unwinds every guard on its way to main().
struct ExitRequest {
    int status;
};

/// A user break (Ctrl+C, Ctrl+Break). Not a std::exception, for the same reason.
struct UserBreak {};

}  // namespace core
