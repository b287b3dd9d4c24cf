#pragma once
// The errors the command-line parser reports, and its two ways of ending a parse early.
#include <stdexcept>
#include <string>

namespace platform::cli {

class Context;

/// An error the parser reports itself. `report()` is the whole text the parser would print
/// for it; `exit_code()` the status it asks for.
class CliError : public std::runtime_error {
public:
    explicit CliError(const std::string& message, int exit_code = 1);
    int exit_code() const { return exit_code_; }
    /// The message as shown after "Error: ".
    virtual std::string format_message() const { return what(); }
    /// The whole report: for errors tied to a command its usage line, the hint line naming
    /// the parser's help option (when the command has it) and an empty line; then "Error: "
    /// and the message. No newline at the end.
    virtual std::string report() const;

private:
    int exit_code_;
};

/// A mistake on the command line (status 2). When made with a context, the usage line and
/// the hint of that context are captured at once, so the error outlives the parse.
class UsageError : public CliError {
public:
    explicit UsageError(const std::string& message, Context* ctx = nullptr);
    std::string report() const override;
    /// The usage line of the command the error is tied to (empty when not tied to one).
    const std::string& usage() const { return usage_; }
    /// "Try 'PROG CMD --help' for help." or empty.
    const std::string& hint() const { return hint_; }
    bool has_context() const { return has_context_; }

private:
    std::string usage_;
    std::string hint_;
    bool has_context_ = false;
};

/// An invalid value for a parameter: "Invalid value for 'X': message".
class BadParameter : public UsageError {
public:
    BadParameter(const std::string& message, Context* ctx, std::string param_hint = {});
    std::string format_message() const override;
    const std::string& param_hint() const { return param_hint_; }

private:
    std::string param_hint_;
};

/// A required parameter that was not given: "Missing argument 'X'.".
class MissingParameter : public BadParameter {
public:
    MissingParameter(Context* ctx, std::string param_hint, std::string param_type);
    std::string format_message() const override;

private:
    std::string param_type_;
};

/// An option that the command does not have: "No such option: X".
class NoSuchOption : public UsageError {
public:
    NoSuchOption(const std::string& option_name, Context* ctx);
    const std::string& option_name() const { return option_name_; }

private:
    std::string option_name_;
};

/// An option used in a wrong way (a missing value, a value given to a flag).
class BadOptionUsage : public UsageError {
public:
    using UsageError::UsageError;
};

/// The parser gave up at the user's request; reported as a user break.
class Abort : public std::runtime_error {
public:
    Abort() : std::runtime_error("Aborted!") {}
};

/// Ends the parse with a status (help shown: 0). Not a std::exception: no ordinary handler
/// should mistake it for a failure. `Command::main` turns it into its result.
struct Exit {
    int code = 0;
};

}  // namespace platform::cli
