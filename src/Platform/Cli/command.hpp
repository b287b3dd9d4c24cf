#pragma once
// Commands with callbacks, and groups of commands.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/Cli/context.hpp"
#include "Platform/Cli/errors.hpp"
#include "Platform/Cli/formatter.hpp"
#include "Platform/Cli/parameter.hpp"
#include "Platform/Value/value.hpp"

namespace platform::cli {

/// A command's function: gets the context and the values of its exposed parameters.
using Callback = std::function<Value(Context&, const Mapping& params)>;

struct CommandSettings {
    Callback callback{};
    std::vector<std::shared_ptr<Parameter>> params{};
    /// Texts; empty means none.
    std::string help{};
    /// The row text in a group's command list; default: the first sentence of `help`.
    std::string short_help{};
    std::string epilog{};
    std::string options_metavar = "[OPTIONS]";
    /// Adds the parser's own help option (the context's help option names).
    bool add_help_option = true;
    /// With no arguments at all, print the help and end with status 0.
    std::optional<bool> no_args_is_help{};
    bool hidden = false;
    /// Settings of the contexts this command makes.
    ContextSettings context_settings{};
};

/// What `Command::main` needs besides the arguments.
struct MainSettings {
    std::string prog_name{};
    std::optional<std::string> auto_envvar_prefix{};
    ContextSettings context{};
};

class Command {
public:
    Command(std::string name, CommandSettings settings);
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const std::string& name() const { return name_; }
    std::vector<std::shared_ptr<Parameter>>& params() { return params_; }
    const Callback& callback() const { return callback_; }
    const std::optional<std::string>& help() const { return help_; }
    const std::optional<std::string>& short_help() const { return short_help_; }
    const std::optional<std::string>& epilog() const { return epilog_; }
    bool hidden() const { return hidden_; }
    const ContextSettings& context_settings() const { return context_settings_; }

    /// The parameters in processing order: the command's own, then the parser's help option.
    virtual std::vector<std::shared_ptr<Parameter>> get_params(Context& ctx);
    /// The parser's own help option, or nothing when the command does not add it.
    virtual std::shared_ptr<Option> get_help_option(Context& ctx);
    virtual std::vector<std::string> collect_usage_pieces(Context& ctx);

    /// Usage line, help text, options, epilog.
    virtual void format_help(Context& ctx, HelpFormatter& formatter);
    virtual void format_usage(Context& ctx, HelpFormatter& formatter);
    virtual void format_help_text(Context& ctx, HelpFormatter& formatter);
    virtual void format_options(Context& ctx, HelpFormatter& formatter);
    virtual void format_epilog(Context& ctx, HelpFormatter& formatter);
    /// The help text of this command (a subclass may vary it per run).
    virtual std::optional<std::string> help_text(Context& ctx) const;
    std::string get_short_help_str(std::size_t limit) const;

    /// Makes a context and parses `args` into it.
    std::unique_ptr<Context> make_context(const std::string& info_name, std::vector<std::string> args, Context* parent,
                                          const ContextSettings& extra = {});
    /// Tokenizes `args`, processes the parameters (eager ones first, each group in the order
    /// given) and returns what is left for the command.
    virtual std::vector<std::string> parse_args(Context& ctx, std::vector<std::string> args);
    /// Runs the callback with the parsed values.
    virtual Value invoke(Context& ctx);

    /// Parses and runs. Never prints an error and never ends the process: the callback's
    /// result is returned, a help request returns its status (0), and every error
    /// (CliError and its kinds, Abort, whatever the callbacks raise) goes to the caller.
    Value main(std::vector<std::string> args, const MainSettings& settings);

protected:
    bool no_args_is_help_;

private:
    std::string name_;
    Callback callback_;
    std::vector<std::shared_ptr<Parameter>> params_;
    std::optional<std::string> help_;
    std::optional<std::string> short_help_;
    std::optional<std::string> epilog_;
    std::string options_metavar_;
    bool add_help_option_;
    bool hidden_;
    ContextSettings context_settings_;
    std::shared_ptr<Option> help_option_;
};

/// A command whose arguments begin with the name of one of its commands. Its own options
/// come before that name; everything after it belongs to the command.
class Group : public Command {
public:
    Group(std::string name, CommandSettings settings, std::string subcommand_metavar = "COMMAND [ARGS]...");

    /// Registers `command` under `name` (default: its own name); help lists commands in
    /// registration order.
    void add_command(std::shared_ptr<Command> command, const std::optional<std::string>& name = std::nullopt);
    /// The command registered under exactly `name`, or nullptr.
    virtual std::shared_ptr<Command> get_command(Context& ctx, const std::string& name);
    /// The names of the commands, in registration order.
    virtual std::vector<std::string> list_commands(Context& ctx);
    const std::vector<std::pair<std::string, std::shared_ptr<Command>>>& commands() const { return commands_; }

    /// Finds the command named by the first argument: (name, command, the rest).
    std::tuple<std::string, std::shared_ptr<Command>, std::vector<std::string>> resolve_command(
        Context& ctx, std::vector<std::string> args);

    std::vector<std::string> collect_usage_pieces(Context& ctx) override;
    std::vector<std::string> parse_args(Context& ctx, std::vector<std::string> args) override;
    /// Resolves the command, runs the group's own callback, then parses and runs the command.
    Value invoke(Context& ctx) override;
    void format_options(Context& ctx, HelpFormatter& formatter) override;
    /// The "Commands" section.
    void format_commands(Context& ctx, HelpFormatter& formatter);

private:
    std::string subcommand_metavar_;
    std::vector<std::pair<std::string, std::shared_ptr<Command>>> commands_;
};

}  // namespace platform::cli
