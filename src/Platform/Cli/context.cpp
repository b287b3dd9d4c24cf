/*
 * Builds and serves the state of one command's parse. The constructor takes each setting from the
 * command's own settings, falls back to the parent context's resolved value, and uses fixed
 * defaults at the root. Contexts link upward through raw parent pointers, so command_path and
 * find_root walk that chain and a parent must outlive its children. Usage and help text come from
 * running the command's formatting methods against a formatter from the context's factory. fail
 * and exit end a parse by throwing: UsageError with this context, or Exit with the status.
 */
#include "Platform/Cli/context.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

#include "Platform/Cli/command.hpp"
#include "Platform/Cli/errors.hpp"

namespace platform::cli {

std::optional<std::string> process_env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable set to the empty string counts as unset, so "VAR=" yields nullopt just like a
    // missing VAR.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

Context::Context(Command& command, Context* parent, std::string info_name, const ContextSettings& settings)
    : command_(command), parent_(parent), info_name_(std::move(info_name)) {
    // Works on std::optional and on pointers alike: an engaged optional wins even when it holds
    // false, so an explicit color=false is not overridden by a parent's true.
    const auto pick = [&](const auto& own, const auto& inherited) { return own ? own : inherited; };
    if (parent_) {
        terminal_width = pick(settings.terminal_width, parent_->terminal_width);
        max_content_width = pick(settings.max_content_width, parent_->max_content_width);
        color = pick(settings.color, parent_->color);
        // An unset list inherits the parent's whole list; there is no merging of names.
        help_option_names = settings.help_option_names.value_or(parent_->help_option_names);
        formatter_factory_ = settings.formatter_factory ? settings.formatter_factory : parent_->formatter_factory_;
        out_ = settings.out ? settings.out : parent_->out_;
        env_ = settings.env ? settings.env : parent_->env_;
        resilient_parsing = settings.resilient_parsing.value_or(parent_->resilient_parsing);
        // A derived prefix needs a parent prefix. For example, parent "APP" and info name
        // "sync-db" give "APP_SYNC_DB". Without either, the prefix stays unset.
        if (settings.auto_envvar_prefix) {
            auto_envvar_prefix = settings.auto_envvar_prefix;
        } else if (parent_->auto_envvar_prefix) {
            std::string name = info_name_;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return c == '-' ? '_' : static_cast<char>(std::toupper(c)); });
            auto_envvar_prefix = *parent_->auto_envvar_prefix + "_" + name;
        }
    } else {
        terminal_width = settings.terminal_width;
        max_content_width = settings.max_content_width;
        color = settings.color;
        // The root's only default help option name is "--help"; children inherit whatever the root
        // resolved.
        help_option_names = settings.help_option_names.value_or(std::vector<std::string>{"--help"});
        formatter_factory_ = settings.formatter_factory;
        out_ = settings.out;
        env_ = settings.env;
        resilient_parsing = settings.resilient_parsing.value_or(false);
        auto_envvar_prefix = settings.auto_envvar_prefix;
    }
    // These two are never inherited: each context takes its own setting or the fixed default.
    allow_interspersed_args = settings.allow_interspersed_args.value_or(true);
    allow_extra_args = settings.allow_extra_args.value_or(false);
}

// Recurses to the root and appends names with single spaces, e.g. root "prog" and child "cmd" give
// "prog cmd".
std::string Context::command_path() const {
    if (parent_ == nullptr) return info_name_;
    return parent_->command_path() + " " + info_name_;
}

Context& Context::find_root() {
    Context* ctx = this;
    while (ctx->parent_) ctx = ctx->parent_;
    return *ctx;
}

std::unique_ptr<HelpFormatter> Context::make_formatter() const {
    if (formatter_factory_) return formatter_factory_(*this);
    // Without a factory, the width is derived from this context's max_content_width and
    // terminal_width by the HelpFormatter constructor.
    return std::make_unique<HelpFormatter>(std::nullopt, max_content_width, terminal_width);
}

std::string Context::get_usage() {
    const auto formatter = make_formatter();
    command_.format_usage(*this, *formatter);
    std::string text = formatter->getvalue();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string Context::get_help() {
    const auto formatter = make_formatter();
    command_.format_help(*this, *formatter);
    // Same trimming as get_usage, so the text never ends with a newline.
    std::string text = formatter->getvalue();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void Context::fail(const std::string& message) { throw UsageError(message, this); }

// Exit is not a std::exception, so ordinary catch blocks for failures do not swallow a help
// request.
void Context::exit(int code) const { throw Exit{code}; }

std::optional<std::string> Context::getenv(const std::string& name) const {
    // A supplied lookup replaces the process environment entirely; a nullopt from it does not fall
    // back to process_env.
    if (env_) return env_(name);
    return process_env(name);
}

std::ostream& Context::out() const { return out_ ? *out_ : std::cout; }

std::optional<ParameterSource> Context::get_parameter_source(const std::string& name) const {
    const auto it = sources_.find(name);
    // nullopt means no source was ever recorded under this name.
    if (it == sources_.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform::cli
