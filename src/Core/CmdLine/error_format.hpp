#pragma once
// Classification and formatting of errors for the user: cause chains, groups of errors,
// the parser's reports, and the exit status each kind of failure ends with.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Term/theme.hpp"
#include "Platform/Value/value.hpp"

namespace core::cmdline {

/// An error that carries a theme: its message is console markup, rendered with the theme and
/// the base style "error" instead of being coloured plain red. Mix it into an error type.
class ThemedError {
public:
    virtual ~ThemedError() = default;
    virtual const platform::term::ThemeMap& theme() const = 0;
};

/// The error, its cause, the cause's cause, ... (outermost first). Causes are those attached
/// with std::throw_with_nested.
std::vector<std::exception_ptr> get_nested_exceptions_by_cause(const std::exception_ptr& error);

/// The message of an error ("" for errors that have none).
std::string error_message(const std::exception_ptr& error);

/// The messages of the cause chain; a group contributes its own message, then its one
/// member's messages spliced in, or one nested list per member. Markup is removed unless
/// `keep_markup`.
platform::List nested_error_messages(const std::exception_ptr& error, bool keep_markup = false);

/// What a user-facing error shows: the console text, the log text, the exit status.
struct UserFacingError {
    std::string console;
    std::string log;
    int code = 1;
};

/// Classifies by the deepest cause: a user break ("User break", 1), a parser error (its
/// report, 2 for usage errors), a StopApplication (its own message only, 1), a user error or
/// group (the formatted chain, 1); anything else is not user-facing (nothing).
std::optional<UserFacingError> get_err_msg_log_msg_and_code(const std::exception_ptr& error);

/// The chain formatted into lines: groups as a header with the member count, then their
/// members (numbered and one level in when there are several); two blanks a level.
std::string format_error_chain(const std::vector<std::exception_ptr>& chain, int level = 0);

}  // namespace core::cmdline
