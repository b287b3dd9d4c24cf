/*
 * Implements the texts of the parser's errors. The base class only prefixes "Error: ". UsageError
 * renders its context's usage line and help hint at construction. The parameter errors reshape
 * only the message that report() embeds.
 */
#include "Platform/Cli/errors.hpp"

#include "Platform/Cli/command.hpp"
#include "Platform/Cli/context.hpp"

namespace platform::cli {

CliError::CliError(const std::string& message, int exit_code) : std::runtime_error(message), exit_code_(exit_code) {}

std::string CliError::report() const { return "Error: " + format_message(); }

// Every usage error carries status 2; a null context leaves the report in the plain base form.
UsageError::UsageError(const std::string& message, Context* ctx) : CliError(message, 2) {
    if (ctx == nullptr) return;
    // The usage is rendered now: the context does not outlive the parse, the error may.
    has_context_ = true;
    usage_ = ctx->get_usage();
    // The hint uses the first help option name, e.g. "Try 'prog cmd --help' for help.", and only
    // when the command has that option.
    if (ctx->command().get_help_option(*ctx) && !ctx->help_option_names.empty())
        hint_ = "Try '" + ctx->command_path() + " " + ctx->help_option_names.front() + "' for help.";
}

std::string UsageError::report() const {
    if (!has_context_) return CliError::report();
    std::string text = usage_ + "\n";
    if (!hint_.empty()) text += hint_ + "\n";
    // An empty line separates usage and hint from the "Error: " line.
    return text + "\nError: " + format_message();
}

BadParameter::BadParameter(const std::string& message, Context* ctx, std::string param_hint)
    : UsageError(message, ctx), param_hint_(std::move(param_hint)) {}

std::string BadParameter::format_message() const {
    if (param_hint_.empty()) return std::string("Invalid value: ") + what();
    return "Invalid value for " + param_hint_ + ": " + what();
}

// The message is empty: format_message builds the text from type and hint, e.g. "argument" and
// "'X'" give "Missing argument 'X'.".
MissingParameter::MissingParameter(Context* ctx, std::string param_hint, std::string param_type)
    : BadParameter("", ctx, std::move(param_hint)), param_type_(std::move(param_type)) {}

std::string MissingParameter::format_message() const {
    std::string text = "Missing " + param_type_;
    if (!param_hint().empty()) text += " " + param_hint();
    return text + ".";
}

NoSuchOption::NoSuchOption(const std::string& option_name, Context* ctx)
    : UsageError("No such option: " + option_name, ctx), option_name_(option_name) {}

}  // namespace platform::cli
