#pragma once
// Parameters of a command: options (named, with on/off forms, values, counts) and
// positional arguments.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Cli/types.hpp"
#include "Platform/Value/value.hpp"

namespace platform::cli {

class Context;
class Parameter;

/// Where a parameter's value came from.
enum class ParameterSource { CommandLine, Environment, Default };

/// What the tokenizer found: values by parameter name (only what the command line gave),
/// the parameters in the order they appeared (once per occurrence), and what is left over.
struct ParsedArgs {
    Mapping opts;
    std::vector<const Parameter*> order;
    std::vector<std::string> rest;
};

class Parameter {
public:
    /// Called with the final value of the parameter; its result becomes the value.
    using Callback = std::function<Value(Context&, const Parameter&, const Value&)>;

    virtual ~Parameter() = default;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    /// The name as values are keyed: lower case, words joined by "_".
    const std::string& name() const { return name_; }
    /// The forms that give the parameter ("--debug", "-d"; an argument's own name).
    const std::vector<std::string>& opts() const { return opts_; }
    /// The forms that switch a flag off ("--no-debug").
    const std::vector<std::string>& secondary_opts() const { return secondary_opts_; }
    const std::shared_ptr<const ParamType>& type() const { return type_; }
    bool required() const { return required_; }
    bool expose_value() const { return expose_value_; }
    bool is_eager() const { return is_eager_; }
    bool hidden() const { return hidden_; }
    bool multiple() const { return multiple_; }
    const std::optional<std::string>& metavar() const { return metavar_; }
    virtual bool is_option() const = 0;

    /// The row of this parameter in a help options section, or nothing.
    virtual std::optional<std::pair<std::string, std::string>> get_help_record(Context&) const { return {}; }
    /// What this parameter adds to the usage line.
    virtual std::vector<std::string> get_usage_pieces(Context&) const { return {}; }
    /// How error messages name the parameter: "'--debug' / '-d'", "'DEST_DIR'".
    virtual std::string get_error_hint(Context& ctx) const;
    virtual std::string make_metavar() const;
    /// A value from the environment, or nothing.
    virtual std::optional<std::string> resolve_envvar_value(Context& ctx) const;

    /// Takes the value (command line, environment, default), converts and checks it, runs
    /// the callback and stores the result in the context (when exposed).
    virtual void handle_parse_result(Context& ctx, const ParsedArgs& parsed) const;

protected:
    struct Common {
        std::shared_ptr<const ParamType> type;
        bool required = false;
        std::optional<Value> default_value;
        Callback callback;
        std::optional<std::string> metavar;
        bool expose_value = true;
        bool is_eager = false;
        std::optional<std::string> envvar;
        bool hidden = false;
        bool multiple = false;
    };
    explicit Parameter(Common common);

    /// The value when nothing was given.
    virtual Value missing_default() const;
    Value type_cast_value(Context& ctx, const Value& value) const;
    bool value_is_missing(const Value& value) const;
    [[noreturn]] virtual void raise_missing(Context& ctx) const;

    std::string name_;
    std::vector<std::string> opts_;
    std::vector<std::string> secondary_opts_;
    std::shared_ptr<const ParamType> type_;
    bool required_;
    std::optional<Value> default_;
    Callback callback_;
    std::optional<std::string> metavar_;
    bool expose_value_;
    bool is_eager_;
    std::optional<std::string> envvar_;
    bool hidden_;
    bool multiple_;
};

/// The settings of an option.
struct OptionSettings {
    std::string help{};  ///< empty: none
    /// A flag takes no value; a declaration with "/" ("--debug/--no-debug") makes one.
    bool is_flag = false;
    /// The value that the primary forms of a flag store (its secondary forms store the opposite).
    bool flag_value = true;
    /// May be given several times; the value is the list of all given values.
    bool multiple = false;
    /// Counts its occurrences; the value is the count.
    bool count = false;
    std::shared_ptr<const ParamType> type{};  ///< default: text, or boolean for flags
    bool required = false;
    std::optional<Value> default_value{};
    Parameter::Callback callback{};
    std::optional<std::string> metavar{};
    bool expose_value = true;
    bool is_eager = false;
    /// An explicit environment variable; the context's prefix gives one otherwise.
    std::optional<std::string> envvar{};
    bool allow_from_autoenv = true;
    bool hidden = false;
};

class Option : public Parameter {
public:
    /// `decls`: "--name", "-n", "--on/--off", or a bare identifier naming the parameter.
    Option(const std::vector<std::string>& decls, OptionSettings settings = {});
    bool is_option() const override { return true; }
    bool is_flag() const { return is_flag_; }
    bool flag_value() const { return flag_value_; }
    bool count() const { return count_; }
    const std::optional<std::string>& help() const { return help_; }
    /// Replaces the help text (for help screens that show another text for an option).
    void set_help(std::optional<std::string> help) { help_ = std::move(help); }

    std::optional<std::pair<std::string, std::string>> get_help_record(Context& ctx) const override;
    std::string get_error_hint(Context& ctx) const override;
    std::optional<std::string> resolve_envvar_value(Context& ctx) const override;

protected:
    Value missing_default() const override;
    [[noreturn]] void raise_missing(Context& ctx) const override;

private:
    std::optional<std::string> help_;
    bool is_flag_;
    bool flag_value_;
    bool count_;
    bool allow_from_autoenv_;
};

/// The settings of a positional argument.
struct ArgumentSettings {
    /// Required unless a default is given.
    std::optional<bool> required{};
    std::optional<Value> default_value{};
    std::shared_ptr<const ParamType> type{};
    Parameter::Callback callback{};
    std::optional<std::string> metavar{};
    bool expose_value = true;
};

class Argument : public Parameter {
public:
    /// `name`: the parameter's name ("dest_dir"); its metavariable is its upper-case form.
    Argument(const std::string& name, const ArgumentSettings& settings = {});
    bool is_option() const override { return false; }
    std::vector<std::string> get_usage_pieces(Context& ctx) const override;
    std::string get_error_hint(Context& ctx) const override;
    std::string make_metavar() const override;
    std::optional<std::string> resolve_envvar_value(Context&) const override { return {}; }

protected:
    [[noreturn]] void raise_missing(Context& ctx) const override;
};

}  // namespace platform::cli
