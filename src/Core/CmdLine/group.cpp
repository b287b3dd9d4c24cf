/*
 * Builds the framework's groups and single commands on top of the CLI parser. Settings pass
 * through option adders that wrap the callback and append parameters. A GroupBase hands out
 * registrar closures that apply the group's wrappers to each subcommand. Help formatting splits
 * options and commands into basic and advanced sections. `show_advanced_help` is the shared state:
 * help option callbacks set it during parsing, and format_options and help_text read it when the
 * help is printed. For Group, the logging and error adders run before prepare_base, so their
 * options precede the two help options.
 */
#include "Core/CmdLine/group.hpp"

#include <algorithm>
#include <ostream>

#include "Core/CmdLine/mode_options.hpp"
#include "Core/TextTools/join.hpp"
#include "Platform/Cli/errors.hpp"
#include "Platform/Cli/formatter.hpp"
#include "Platform/Text/display_width.hpp"

namespace core::cmdline {
namespace {

using platform::cli::Context;
using platform::cli::HelpFormatter;
using Rows = std::vector<std::pair<std::string, std::string>>;

// An option counts as repeatable when the parameter accepts multiple values or is a counting
// option. One such option is enough to add the "[+]" note to its section's heading.
bool repeatable(const platform::cli::Parameter& p) {
    const auto* option = dynamic_cast<const platform::cli::Option*>(&p);
    return p.multiple() || (option && option->count());
}

std::string options_heading(const std::string& heading, bool any_repeatable) {
    return any_repeatable ? heading + " ([+] can be repeated)" : heading;
}

// The short help gets what is left of the formatter width after the longest name and 6 columns,
// clamped at 0. For example, width 80 and a longest name 14 columns wide give 60. Display width is
// used rather than byte length. `section` is kept in a named variable so it lives until write_dl
// has finished.
void write_command_rows(HelpFormatter& formatter, const std::string& heading,
                        const std::vector<std::pair<std::string, std::shared_ptr<platform::cli::Command>>>& commands) {
    if (commands.empty()) return;
    std::size_t longest = 0;
    for (const auto& entry : commands) longest = std::max(longest, platform::text::display_width(entry.first));
    const int limit = std::max(formatter.width() - 6 - static_cast<int>(longest), 0);
    Rows rows;
    for (const auto& [name, command] : commands)
        rows.emplace_back(name, command->get_short_help_str(static_cast<std::size_t>(limit)));
    const auto section = formatter.section(heading);
    formatter.write_dl(rows);
}

// Appends --advanced-help, then -h/--help, and clears add_help_option so help comes only from
// these two options.
Settings prepare_base(Settings settings) {
    const OptionAdder help_adder = [](CommandDef f, Settings&) {
        f.params.push_back(advanced_help_option());
        f.params.push_back(help_option());
        return f;
    };
    add_options(settings, {help_adder});
    settings.command.add_help_option = false;
    // The group's own options come before the command name; the rest belongs to the command.
    settings.command.context_settings.allow_interspersed_args = false;
    return settings;
}

// value_or turns an unset handler into a default-constructed one. add_error_handling therefore
// always gets a value here, so Group and Command always receive error handling.
Settings prepare_with_logging_and_errors(Settings settings) {
    add_options(settings,
                {add_logging_configuration(), add_error_handling(settings.on_exception.value_or(ExceptionHandler{}))});
    return settings;
}

}  // namespace

// Each adder receives the previous adder's result, so later adders wrap earlier wrappers. The
// collected params are appended after those already in the settings. A stored exceptions decorator
// is replaced only when some adder produced one.
void add_options(Settings& settings, const std::vector<OptionAdder>& adders) {
    CommandDef f{settings.command.callback, {}, {}};
    for (const auto& adder : adders) f = adder(std::move(f), settings);
    for (auto& p : f.params) settings.command.params.push_back(std::move(p));
    settings.command.callback = std::move(f.callback);
    if (f.handle_exceptions_decorator) settings.handle_exceptions_decorator = std::move(f.handle_exceptions_decorator);
}

OptionAdder add_logging_configuration() {
    return [](CommandDef f, Settings& settings) {
        // With logging configuration switched off, the callback and parameters pass through
        // unchanged.
        if (!settings.logging.configure_logging) return f;
        return configure_logging_decorator(std::move(f), settings.logging);
    };
}

OptionAdder add_error_handling(std::optional<ExceptionHandler> on_exception) {
    return [on_exception = std::move(on_exception)](CommandDef f, Settings&) {
        if (!on_exception) return f;
        return handle_exceptions(std::move(f), *on_exception);
    };
}

// --debug is attached before the callback is wrapped. The maker stored for a group's commands
// captures the handler by copy, so it stays usable after this call returns.
CommandDef handle_exceptions(CommandDef f, const ExceptionHandler& on_exception) {
    f = debug_option(std::move(f));
    f.callback = handle_exceptions_decorator(std::move(f.callback), on_exception);
    f.handle_exceptions_decorator = [on_exception](platform::cli::Callback callback) {
        return handle_exceptions_decorator(std::move(callback), on_exception);
    };
    return f;
}

// The group flag is set even when `value` is false, so the last help option whose callback runs
// decides which help is shown. Nothing is printed during resilient parsing.
void show_help(Context& ctx, const platform::Value& value, bool advanced) {
    if (auto* group = dynamic_cast<GroupBase*>(&ctx.command())) group->show_advanced_help = advanced;
    if (value.truthy() && !ctx.resilient_parsing) {
        ctx.out() << ctx.get_help() << "\n";
        ctx.out().flush();
        ctx.exit(0);
    }
}

namespace {
// Both help options are eager, hidden-valued flags that name the other option as mutually
// exclusive. Both have `advanced` false, so they are always listed among the basic options.
// `advanced_help` is the text shown for the option while the advanced help is displayed.
std::shared_ptr<Option> make_help_option(const std::vector<std::string>& decls, std::string help,
                                         std::string advanced_help, std::string excludes, bool advanced) {
    platform::cli::OptionSettings s;
    s.is_flag = true;
    s.expose_value = false;
    s.is_eager = true;
    s.help = std::move(help);
    s.callback = [advanced](Context& ctx, const platform::cli::Parameter&, const platform::Value& value) {
        show_help(ctx, value, advanced);
        return value;
    };
    return std::make_shared<Option>(
        decls, std::move(s),
        OptionExtras{
            .advanced = false, .advanced_help = std::move(advanced_help), .mutually_exclusive = {std::move(excludes)}});
}
}  // namespace

std::shared_ptr<Option> help_option() {
    return make_help_option({"-h", "--help"}, "Show this message and exit.", "Show basic help message and exit.",
                            "advanced_help", false);
}

std::shared_ptr<Option> advanced_help_option() {
    return make_help_option({"--advanced-help"}, "Show advanced help message and exit.", "Show this message and exit.",
                            "help", true);
}

// Parameters without a help record are skipped and do not count toward the "[+]" note. With no
// rows at all, no section is written.
void GroupCommand::format_options(Context& ctx, HelpFormatter& formatter) {
    Rows rows;
    bool any_repeatable = false;
    for (const auto& param : get_params(ctx)) {
        auto row = param->get_help_record(ctx);
        if (!row) continue;
        rows.push_back(std::move(*row));
        any_repeatable = any_repeatable || repeatable(*param);
    }
    if (rows.empty()) return;
    const auto section = formatter.section(options_heading("Options", any_repeatable));
    formatter.write_dl(rows);
}

// ---------------------------------------------------------------------------------------------

GroupBase::GroupBase(std::string name, Settings settings)
    : GroupBase(std::move(name), prepare_base(std::move(settings)), Prepared{}) {}

// The Prepared tag separates this overload, which takes already prepared settings, from the public
// constructor that prepares them first. An empty advanced help text becomes nullopt, so help_text
// falls back to the normal text.
GroupBase::GroupBase(std::string name, Settings settings, Prepared)
    : platform::cli::Group(std::move(name), settings.command),
      accept_command_prefixes_(settings.accept_command_prefixes),
      advanced_help_(settings.advanced_help.empty() ? std::nullopt
                                                    : std::optional<std::string>(settings.advanced_help)),
      make_command_decorator_(std::move(settings.make_command_decorator)),
      handle_exceptions_decorator_(std::move(settings.handle_exceptions_decorator)) {}

// The closure captures `this`, so the group must outlive the registrar. The wrapper from the
// command-decorator factory is applied first and the error handler around it. A factory that
// returns an empty function adds no wrapper. Without a `cls`, the command is a GroupCommand.
std::function<std::shared_ptr<platform::cli::Command>(platform::cli::Callback)> GroupBase::command(
    std::string name, platform::cli::CommandSettings settings, CommandOptions options) {
    return [this, name = std::move(name), settings = std::move(settings),
            options = std::move(options)](platform::cli::Callback f) mutable {
        if (make_command_decorator_) {
            if (auto wrap = make_command_decorator_(name, settings)) f = wrap(std::move(f));
        }
        if (handle_exceptions_decorator_) f = handle_exceptions_decorator_(std::move(f));
        settings.callback = std::move(f);
        std::shared_ptr<platform::cli::Command> made = options.cls
                                                           ? options.cls(name, std::move(settings))
                                                           : std::make_shared<GroupCommand>(name, std::move(settings));
        add_command(made, name);
        if (options.advanced) advanced_commands.insert(name);
        return made;
    };
}

// A nested group gets only the factory's wrapper, not the error handler. It is built through the
// public constructor, so it gets its own help options.
std::function<std::shared_ptr<GroupBase>(platform::cli::Callback)> GroupBase::group(std::string name, Settings settings,
                                                                                    const CommandOptions& options) {
    return [this, name = std::move(name), settings = std::move(settings), options](platform::cli::Callback f) mutable {
        if (make_command_decorator_) {
            if (auto wrap = make_command_decorator_(name, settings.command)) f = wrap(std::move(f));
        }
        settings.command.callback = std::move(f);
        auto made = std::make_shared<GroupBase>(name, std::move(settings));
        add_command(made, name);
        if (options.advanced) advanced_commands.insert(name);
        return made;
    };
}

std::vector<std::string> GroupBase::list_basic_commands(Context&) {
    std::vector<std::string> names;
    for (const auto& entry : commands())
        if (!advanced_commands.count(entry.first)) names.push_back(entry.first);
    return names;
}

// This override lists only advanced commands. The prefix lookup in get_command therefore searches
// those alone, and the basic names come from list_basic_commands.
std::vector<std::string> GroupBase::list_commands(Context&) {
    std::vector<std::string> names;
    for (const auto& entry : commands())
        if (advanced_commands.count(entry.first)) names.push_back(entry.first);
    return names;
}

// An exact name matches any command, basic or advanced. Only the prefix search is limited to
// advanced commands. For example, with advanced commands "deploy" and "describe", the name "de"
// fails with "de is ambiguous (matches are: deploy and describe)" after sorting.
std::shared_ptr<platform::cli::Command> GroupBase::get_command(Context& ctx, const std::string& name) {
    if (auto exact = platform::cli::Group::get_command(ctx, name)) return exact;
    if (!accept_command_prefixes_) return nullptr;
    std::vector<std::string> candidates;
    for (const auto& candidate : list_commands(ctx))
        if (candidate.rfind(name, 0) == 0) candidates.push_back(candidate);
    if (candidates.empty()) return nullptr;
    if (candidates.size() == 1) return platform::cli::Group::get_command(ctx, candidates.front());
    std::sort(candidates.begin(), candidates.end());
    ctx.fail(name + " is ambiguous (matches are: " + core::texttools::join(", ", candidates, " and ") + ")");
}

void GroupBase::format_options(Context& ctx, HelpFormatter& formatter) {
    Rows basic;
    Rows advanced;
    bool basic_repeatable = false;
    bool advanced_repeatable = false;
    for (const auto& param : get_params(ctx)) {
        auto* option = dynamic_cast<Option*>(param.get());
        // set_help replaces the option's text in place, which is why the advanced text persists
        // for the rest of the run.
        if (show_advanced_help && option && !option->advanced_help().empty()) {
            // The advanced text stays for the rest of the run: the help shown ends it anyway.
            option->set_help(option->advanced_help());
        }
        auto row = param->get_help_record(ctx);
        if (!row) continue;
        if (option && option->advanced()) {
            advanced.push_back(std::move(*row));
            advanced_repeatable = advanced_repeatable || repeatable(*param);
        } else {
            basic.push_back(std::move(*row));
            basic_repeatable = basic_repeatable || repeatable(*param);
        }
    }
    if (!basic.empty()) {
        const auto section = formatter.section(options_heading("Options", basic_repeatable));
        formatter.write_dl(basic);
    }
    // Advanced options and advanced commands are written only while the advanced help is shown.
    // Otherwise they are collected but dropped.
    if (show_advanced_help && !advanced.empty()) {
        const auto section = formatter.section(options_heading("Advanced options", advanced_repeatable));
        formatter.write_dl(advanced);
    }
    // Looks up each name with the base class's exact lookup, with no prefix matching, and leaves
    // out hidden commands.
    const auto listed = [&](const std::vector<std::string>& names) {
        std::vector<std::pair<std::string, std::shared_ptr<platform::cli::Command>>> result;
        for (const auto& name : names) {
            auto command = platform::cli::Group::get_command(ctx, name);
            if (command && !command->hidden()) result.emplace_back(name, std::move(command));
        }
        return result;
    };
    write_command_rows(formatter, "Commands", listed(list_basic_commands(ctx)));
    if (show_advanced_help) write_command_rows(formatter, "Advanced commands", listed(list_commands(ctx)));
}

std::optional<std::string> GroupBase::help_text(Context& ctx) const {
    // Only while the advanced help is shown, and only when an advanced text was given, does it
    // replace the parser's help text.
    if (show_advanced_help && advanced_help_) return advanced_help_;
    return platform::cli::Group::help_text(ctx);
}

// ---------------------------------------------------------------------------------------------

Group::Group(std::string name, Settings settings)
    : GroupBase(std::move(name), prepare_with_logging_and_errors(std::move(settings))) {}

// A single command gets logging and error handling but skips prepare_base, so it has no
// --advanced-help.
Command::Command(std::string name, Settings settings)
    : platform::cli::Command(std::move(name), prepare_with_logging_and_errors(std::move(settings)).command) {}

}  // namespace core::cmdline
