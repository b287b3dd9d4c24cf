#pragma once
// Groups of basic and advanced commands with basic and advanced help, single commands, and
// the option adders that give both the common options and the error handling.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/CmdLine/configure_logging.hpp"
#include "Core/CmdLine/handlers.hpp"
#include "Core/CmdLine/option.hpp"
#include "Platform/Cli/command.hpp"

namespace core::cmdline {

/// A wrapper around a command callback.
using CommandDecorator = std::function<platform::cli::Callback(platform::cli::Callback)>;
/// Asked once per registered command with its name and settings; returns a wrapper, or an
/// empty function for none.
using MakeCommandDecorator =
    std::function<CommandDecorator(const std::string& name, const platform::cli::CommandSettings& settings)>;

/// The settings of a group or command of the framework.
struct Settings {
    /// The parser's settings: callback, parameters, help texts, epilog, context settings.
    platform::cli::CommandSettings command{};
    /// The handler of errors in the callback; unset means `handle_user_error` without logger.
    std::optional<ExceptionHandler> on_exception{};
    LoggingSettings logging{};
    /// Commands may be given by an unambiguous prefix (advanced commands only).
    bool accept_command_prefixes = true;
    /// The group's help text while the advanced help is shown; empty: the normal one.
    std::string advanced_help{};
    MakeCommandDecorator make_command_decorator{};
    /// Set by `add_options` when error handling was added: the wrapper for the commands.
    CommandDecorator handle_exceptions_decorator{};
};

/// Prepares the callback in `settings`: may wrap it, attach options, take its settings.
using OptionAdder = std::function<CommandDef(CommandDef, Settings&)>;

/// Runs the adders in order over the callback, then appends the attached options to the
/// parameters in declaration order and stores the final callback.
void add_options(Settings& settings, const std::vector<OptionAdder>& adders);

/// Wraps in the logging-configuration wrapper when `settings.logging.configure_logging`.
OptionAdder add_logging_configuration();

/// With nothing (the unspecified handler) the adder changes nothing; otherwise it applies
/// `handle_exceptions` with the handler.
OptionAdder add_error_handling(std::optional<ExceptionHandler> on_exception);

/// Adds --debug unless attached, wraps the callback with `handle_exceptions_decorator` and
/// the handler (default `handle_user_error`), and attaches the same wrapper maker for a
/// group's commands.
CommandDef handle_exceptions(CommandDef f, const ExceptionHandler& on_exception = {});

/// -h/--help and --advanced-help: eager flags, excluding each other, that show the basic
/// or the advanced help of the group and end the parse with status 0.
std::shared_ptr<Option> help_option();
std::shared_ptr<Option> advanced_help_option();

/// Sets the group's `show_advanced_help` to `advanced`; when `value` is true and the parse is
/// not merely resilient, prints the help of `ctx` and ends the parse with status 0.
void show_help(platform::cli::Context& ctx, const platform::Value& value, bool advanced);

/// The commands a group registers: one options section, its heading with the suffix
/// " ([+] can be repeated)" when an option can be given several times.
class GroupCommand : public platform::cli::Command {
public:
    using platform::cli::Command::Command;
    void format_options(platform::cli::Context& ctx, platform::cli::HelpFormatter& formatter) override;
};

/// Makes the parser's command of a registered command.
using CommandClass =
    std::function<std::shared_ptr<platform::cli::Command>(std::string name, platform::cli::CommandSettings settings)>;

struct CommandOptions {
    /// Listed only in the advanced help; found also by prefix.
    bool advanced = false;
    /// Default: GroupCommand.
    CommandClass cls{};
};

/// A group with basic and advanced commands and the two help options.
class GroupBase : public platform::cli::Group {
public:
    GroupBase(std::string name, Settings settings);

    /// The names of the advanced commands.
    std::set<std::string> advanced_commands;
    /// False until a help option is processed; then the kind of help that was asked for.
    bool show_advanced_help = false;
    bool accept_command_prefixes() const { return accept_command_prefixes_; }

    /// A registrar: given the command's function, wraps it (innermost first) with the
    /// command-wrapper factory's wrapper and the group's error handler, makes the command and
    /// registers it under `name` (as advanced when asked).
    std::function<std::shared_ptr<platform::cli::Command>(platform::cli::Callback)> command(
        std::string name, platform::cli::CommandSettings settings = {}, CommandOptions options = {});
    /// The same for a nested group (a GroupBase), which gets the wrappers but no error handling.
    std::function<std::shared_ptr<GroupBase>(platform::cli::Callback)> group(std::string name, Settings settings = {},
                                                                             const CommandOptions& options = {});

    /// Basic command names in registration order.
    std::vector<std::string> list_basic_commands(platform::cli::Context& ctx);
    /// Advanced command names in registration order.
    std::vector<std::string> list_commands(platform::cli::Context& ctx) override;
    /// Exact name; else, when prefixes are accepted, the one advanced command that begins with
    /// `name`; several raise «X is ambiguous (matches are: a and b)».
    std::shared_ptr<platform::cli::Command> get_command(platform::cli::Context& ctx, const std::string& name) override;
    /// Options, Advanced options, Commands, Advanced commands (advanced ones only while the
    /// advanced help is shown).
    void format_options(platform::cli::Context& ctx, platform::cli::HelpFormatter& formatter) override;
    std::optional<std::string> help_text(platform::cli::Context& ctx) const override;

private:
    struct Prepared {};
    GroupBase(std::string name, Settings settings, Prepared);

    bool accept_command_prefixes_;
    std::optional<std::string> advanced_help_;
    MakeCommandDecorator make_command_decorator_;
    CommandDecorator handle_exceptions_decorator_;
};

/// A GroupBase whose callback also gets the logging configuration and the error handling.
class Group : public GroupBase {
public:
    Group(std::string name, Settings settings);
};

/// A program that is a single command, with the logging configuration and error handling.
class Command : public platform::cli::Command {
public:
    Command(std::string name, Settings settings);
};

}  // namespace core::cmdline
