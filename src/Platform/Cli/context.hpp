#pragma once
// The state of one command's parse and run; contexts of nested commands form a chain.
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Cli/formatter.hpp"
#include "Platform/Cli/parameter.hpp"
#include "Platform/Value/value.hpp"

namespace platform::cli {

class Command;
class Context;

/// Reads an environment variable (tests replace the process environment with their own).
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
/// Makes the formatter of a context's help output.
using FormatterFactory = std::function<std::unique_ptr<HelpFormatter>(const Context&)>;

/// Settings of a context; unset ones are inherited from the parent context.
struct ContextSettings {
    std::optional<int> terminal_width{};
    std::optional<int> max_content_width{};
    std::optional<bool> color{};
    /// Options not on the command line read PREFIX_NAME; a nested command's prefix is its
    /// parent's prefix, "_" and the command's name (upper case, "-" as "_").
    std::optional<std::string> auto_envvar_prefix{};
    std::optional<std::vector<std::string>> help_option_names{};
    FormatterFactory formatter_factory{};
    std::ostream* out = nullptr;  ///< where help is printed; default standard output
    EnvLookup env{};              ///< default: the process environment
    std::optional<bool> resilient_parsing{};
    std::optional<bool> allow_interspersed_args{};
    std::optional<bool> allow_extra_args{};
};

/// The real process environment; empty values count as unset.
std::optional<std::string> process_env(const std::string& name);

/// The context whose command callback is running in this thread (the innermost one while a
/// group's command runs), or nullptr outside every callback. Code that a callback reaches
/// through layers that do not pass the context on reads the parsed values from here.
Context* get_current_context();

class Context {
public:
    Context(Command& command, Context* parent, std::string info_name, const ContextSettings& settings);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Command& command() const { return command_; }
    Context* parent() const { return parent_; }
    /// The name the command was invoked by (the program name for the outermost one).
    const std::string& info_name() const { return info_name_; }
    /// The program name and the names of the nested commands: "prog cmd".
    std::string command_path() const;
    Context& find_root();

    std::unique_ptr<HelpFormatter> make_formatter() const;
    std::string get_usage();
    std::string get_help();
    /// Raises a UsageError tied to this context.
    [[noreturn]] void fail(const std::string& message);
    /// Ends the parse with `code`.
    [[noreturn]] void exit(int code = 0) const;

    std::optional<std::string> getenv(const std::string& name) const;
    std::ostream& out() const;

    void set_parameter_source(const std::string& name, ParameterSource source) { sources_[name] = source; }
    std::optional<ParameterSource> get_parameter_source(const std::string& name) const;

    /// The values of the exposed parameters, by name.
    Mapping params;
    /// Arguments left for the command (a group: those after the command name).
    std::vector<std::string> args;
    /// A group's command name, kept apart until the command is resolved.
    std::vector<std::string> protected_args;
    std::optional<std::string> invoked_subcommand;

    std::optional<int> terminal_width;
    std::optional<int> max_content_width;
    std::optional<bool> color;
    std::optional<std::string> auto_envvar_prefix;
    std::vector<std::string> help_option_names;
    bool resilient_parsing = false;
    bool allow_interspersed_args = true;
    bool allow_extra_args = false;

private:
    Command& command_;
    Context* parent_;
    std::string info_name_;
    FormatterFactory formatter_factory_;
    std::ostream* out_;
    EnvLookup env_;
    std::map<std::string, ParameterSource> sources_;
};

}  // namespace platform::cli
