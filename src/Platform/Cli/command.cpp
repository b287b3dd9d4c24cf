/*
 * Implements commands and groups of commands on top of a tokenizer. A command merges its context
 * settings, tokenizes the arguments, and lets each parameter take its value, eager ones first. It
 * then runs its callback while its context is the thread's current one. A group parses its own
 * options, keeps the first leftover argument as the subcommand name and runs its own callback,
 * then builds a child context for the subcommand and invokes it. Help is assembled from usage,
 * text, options and epilog, plus a commands table for groups.
 */
#include "Platform/Cli/command.hpp"

#include <algorithm>
#include <limits>
#include <ostream>
#include <vector>

#include "Platform/Cli/parser.hpp"
#include "Platform/Text/display_width.hpp"

namespace platform::cli {
namespace {

ContextSettings merge(const ContextSettings& own, const ContextSettings& extra) {
    // Settings given by the caller win, and each one left unset is taken from the command's own:
    // an unset color with own color true gives true.
    ContextSettings s = extra;
    const auto fill = [](auto& target, const auto& fallback) {
        if (!target) target = fallback;
    };
    fill(s.terminal_width, own.terminal_width);
    fill(s.max_content_width, own.max_content_width);
    fill(s.color, own.color);
    fill(s.auto_envvar_prefix, own.auto_envvar_prefix);
    fill(s.help_option_names, own.help_option_names);
    fill(s.formatter_factory, own.formatter_factory);
    fill(s.out, own.out);
    fill(s.env, own.env);
    fill(s.resilient_parsing, own.resilient_parsing);
    fill(s.allow_interspersed_args, own.allow_interspersed_args);
    fill(s.allow_extra_args, own.allow_extra_args);
    return s;
}

// The contexts whose callbacks are running in this thread, innermost last.
std::vector<Context*>& running_contexts() {
    // Kept per thread, so callbacks on different threads each see their own innermost context.
    thread_local std::vector<Context*> contexts;
    return contexts;
}

class [[nodiscard]] RunningContext {
public:
    explicit RunningContext(Context& ctx) { running_contexts().push_back(&ctx); }
    // Pops on scope exit, also when the callback throws, keeping the stack balanced.
    ~RunningContext() { running_contexts().pop_back(); }
    RunningContext(const RunningContext&) = delete;
    RunningContext& operator=(const RunningContext&) = delete;
};

// Everything from the first form feed on is dropped; text without one is kept whole, since npos
// takes the rest.
std::string cut_at_form_feed(const std::string& text) { return text.substr(0, text.find('\f')); }

[[noreturn]] void print_help_and_exit(Context& ctx) {
    ctx.out() << ctx.get_help() << "\n";
    ctx.out().flush();
    // Help goes to the context's output stream and is flushed before the context exits with code
    // 0.
    ctx.exit(0);
}

}  // namespace

// Empty help texts become absent, so help_text and get_short_help_str treat them as not given.
Command::Command(std::string name, CommandSettings s)
    : no_args_is_help_(s.no_args_is_help.value_or(false)),
      name_(std::move(name)),
      callback_(std::move(s.callback)),
      params_(std::move(s.params)),
      help_(s.help.empty() ? std::nullopt : std::optional<std::string>(std::move(s.help))),
      short_help_(s.short_help.empty() ? std::nullopt : std::optional<std::string>(std::move(s.short_help))),
      epilog_(s.epilog.empty() ? std::nullopt : std::optional<std::string>(std::move(s.epilog))),
      options_metavar_(std::move(s.options_metavar)),
      add_help_option_(s.add_help_option),
      hidden_(s.hidden),
      context_settings_(std::move(s.context_settings)) {}

std::vector<std::shared_ptr<Parameter>> Command::get_params(Context& ctx) {
    std::vector<std::shared_ptr<Parameter>> params = params_;
    // The help option, when enabled, always comes after the declared parameters.
    if (auto help = get_help_option(ctx)) params.push_back(std::move(help));
    return params;
}

std::shared_ptr<Option> Command::get_help_option(Context& ctx) {
    if (!add_help_option_ || ctx.help_option_names.empty()) return nullptr;
    // Created once per command with the names of the first context that asks, then shared by later
    // contexts.
    if (!help_option_) {
        OptionSettings s;
        s.is_flag = true;
        s.expose_value = false;
        s.is_eager = true;
        s.help = "Show this message and exit.";
        s.callback = [](Context& c, const Parameter&, const Value& value) {
            // Under resilient parsing the flag is accepted but neither prints nor exits.
            if (value.truthy() && !c.resilient_parsing) print_help_and_exit(c);
            return value;
        };
        help_option_ = std::make_shared<Option>(ctx.help_option_names, std::move(s));
    }
    return help_option_;
}

std::vector<std::string> Command::collect_usage_pieces(Context& ctx) {
    std::vector<std::string> pieces;
    if (!options_metavar_.empty()) pieces.push_back(options_metavar_);
    for (const auto& param : get_params(ctx)) {
        for (auto& piece : param->get_usage_pieces(ctx)) pieces.push_back(std::move(piece));
    }
    return pieces;
}

void Command::format_help(Context& ctx, HelpFormatter& formatter) {
    format_usage(ctx, formatter);
    format_help_text(ctx, formatter);
    format_options(ctx, formatter);
    format_epilog(ctx, formatter);
}

void Command::format_usage(Context& ctx, HelpFormatter& formatter) {
    std::string args;
    // Pieces are joined with single spaces, so pieces "A" and "B" give "A B".
    for (const auto& piece : collect_usage_pieces(ctx)) args += (args.empty() ? "" : " ") + piece;
    formatter.write_usage(ctx.command_path(), args);
}

std::optional<std::string> Command::help_text(Context&) const { return help_; }

void Command::format_help_text(Context& ctx, HelpFormatter& formatter) {
    const auto help = help_text(ctx);
    if (!help) return;
    // Only the part before a form feed is shown in full help.
    const std::string text = cut_at_form_feed(clean_doc(*help));
    if (text.empty()) return;
    formatter.write_paragraph();
    const auto indentation = formatter.indentation();
    formatter.write_text(text);
}

void Command::format_options(Context& ctx, HelpFormatter& formatter) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& param : get_params(ctx)) {
        if (auto row = param->get_help_record(ctx)) rows.push_back(std::move(*row));
    }
    if (rows.empty()) return;
    const auto section = formatter.section("Options");
    formatter.write_dl(rows);
}

void Command::format_epilog(Context&, HelpFormatter& formatter) {
    if (!epilog_) return;
    const std::string text = clean_doc(*epilog_);
    if (text.empty()) return;
    formatter.write_paragraph();
    const auto indentation = formatter.indentation();
    formatter.write_text(text);
}

std::string Command::get_short_help_str(std::size_t limit) const {
    if (short_help_) return clean_doc(*short_help_);
    // Without a short help, one is made from the full help within limit columns.
    if (help_) return make_default_short_help(clean_doc(*help_), limit);
    return {};
}

std::unique_ptr<Context> Command::make_context(const std::string& info_name, std::vector<std::string> args,
                                               Context* parent, const ContextSettings& extra) {
    // The context is parsed right after construction, so the returned context already holds its
    // parameter values and leftover arguments.
    auto ctx = std::make_unique<Context>(*this, parent, info_name, merge(context_settings_, extra));
    parse_args(*ctx, std::move(args));
    return ctx;
}

std::vector<std::string> Command::parse_args(Context& ctx, std::vector<std::string> args) {
    // Under resilient parsing an empty command line does not print help.
    if (args.empty() && no_args_is_help_ && !ctx.resilient_parsing) print_help_and_exit(ctx);
    auto params = get_params(ctx);
    const ParsedArgs parsed = tokenize(ctx, params, std::move(args));

    // Eager parameters first; within each kind, those given in the order given, then the
    // others in declaration order.
    const auto position = [&](const Parameter* p) {
        const auto it = std::find(parsed.order.begin(), parsed.order.end(), p);
        // Parameters not seen on the command line rank after all that were. With given order [b,
        // a] and declared [a, b, c], the result is b, a, c.
        return it == parsed.order.end() ? std::numeric_limits<std::ptrdiff_t>::max() : it - parsed.order.begin();
    };
    // stable_sort keeps declaration order among parameters of equal rank.
    std::stable_sort(params.begin(), params.end(), [&](const auto& a, const auto& b) {
        if (a->is_eager() != b->is_eager()) return a->is_eager();
        return position(a.get()) < position(b.get());
    });
    for (const auto& param : params) param->handle_parse_result(ctx, parsed);

    // Leftovers are an error only when extra arguments are not allowed and parsing is not
    // resilient; the message is singular for one argument.
    if (!parsed.rest.empty() && !ctx.allow_extra_args && !ctx.resilient_parsing) {
        std::string joined;
        for (const auto& a : parsed.rest) joined += (joined.empty() ? "" : " ") + a;
        ctx.fail(std::string(parsed.rest.size() == 1 ? "Got unexpected extra argument ("
                                                     : "Got unexpected extra arguments (") +
                 joined + ")");
    }
    // Leftovers that pass are kept on the context and also returned.
    ctx.args = parsed.rest;
    return ctx.args;
}

// Returns null outside any running callback.
Context* get_current_context() { return running_contexts().empty() ? nullptr : running_contexts().back(); }

Value Command::invoke(Context& ctx) {
    // A command without a callback yields an empty Value and does not become current.
    if (!callback_) return Value();
    const RunningContext running(ctx);
    return callback_(ctx, ctx.params);
}

Value Command::main(std::vector<std::string> args, const MainSettings& settings) {
    ContextSettings context = settings.context;
    if (settings.auto_envvar_prefix) context.auto_envvar_prefix = settings.auto_envvar_prefix;
    try {
        auto ctx = make_context(settings.prog_name, std::move(args), nullptr, context);
        return invoke(*ctx);
    } catch (const Exit& e) {
        // An Exit becomes its code as the result; other exceptions pass through.
        return Value(e.code);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
CommandSettings group_defaults(CommandSettings s) {
    // Groups default to showing help when given no arguments, accepting extra arguments, and not
    // allowing interspersed arguments. Each default applies only when the caller left that setting
    // unset.
    if (!s.no_args_is_help) s.no_args_is_help = true;
    if (!s.context_settings.allow_extra_args) s.context_settings.allow_extra_args = true;
    if (!s.context_settings.allow_interspersed_args) s.context_settings.allow_interspersed_args = false;
    return s;
}
}  // namespace

Group::Group(std::string name, CommandSettings settings, std::string subcommand_metavar)
    : Command(std::move(name), group_defaults(std::move(settings))),
      subcommand_metavar_(std::move(subcommand_metavar)) {}

void Group::add_command(std::shared_ptr<Command> command, const std::optional<std::string>& name) {
    std::string key = name.value_or(command->name());
    // A duplicate name replaces the earlier command in its place, keeping the listing order.
    const auto it = std::find_if(commands_.begin(), commands_.end(), [&](const auto& e) { return e.first == key; });
    if (it != commands_.end()) {
        it->second = std::move(command);
    } else {
        commands_.emplace_back(std::move(key), std::move(command));
    }
}

std::shared_ptr<Command> Group::get_command(Context&, const std::string& name) {
    for (const auto& [key, command] : commands_) {
        if (key == name) return command;
    }
    return nullptr;
}

std::vector<std::string> Group::list_commands(Context&) {
    std::vector<std::string> names;
    for (const auto& entry : commands_) names.push_back(entry.first);
    return names;
}

std::tuple<std::string, std::shared_ptr<Command>, std::vector<std::string>> Group::resolve_command(
    Context& ctx, std::vector<std::string> args) {
    const std::string cmd_name = args.front();
    auto command = get_command(ctx, cmd_name);
    if (!command) ctx.fail("No such command " + quote_text(cmd_name) + ".");
    args.erase(args.begin());
    // Returns the command's own name, which differs from the looked-up key when it was added under
    // another name.
    return {command->name(), std::move(command), std::move(args)};
}

std::vector<std::string> Group::collect_usage_pieces(Context& ctx) {
    auto pieces = Command::collect_usage_pieces(ctx);
    // The subcommand metavar always comes last in the usage line.
    pieces.push_back(subcommand_metavar_);
    return pieces;
}

std::vector<std::string> Group::parse_args(Context& ctx, std::vector<std::string> args) {
    if (args.empty() && no_args_is_help_ && !ctx.resilient_parsing) print_help_and_exit(ctx);
    auto rest = Command::parse_args(ctx, std::move(args));
    if (!rest.empty()) {
        // The first leftover is the subcommand name; the rest become its arguments.
        ctx.protected_args = {rest.front()};
        ctx.args.assign(rest.begin() + 1, rest.end());
    }
    return ctx.args;
}

Value Group::invoke(Context& ctx) {
    // Fails when no subcommand name was left after the group's own options.
    if (ctx.protected_args.empty()) ctx.fail("Missing command.");
    std::vector<std::string> args = ctx.protected_args;
    args.insert(args.end(), ctx.args.begin(), ctx.args.end());
    // Cleared so the group's context keeps no leftovers once they pass to the subcommand.
    ctx.protected_args.clear();
    ctx.args.clear();
    auto [cmd_name, command, rest] = resolve_command(ctx, std::move(args));
    ctx.invoked_subcommand = cmd_name;
    // The group's own callback runs first, with invoked_subcommand already set.
    Command::invoke(ctx);
    // The child context is parented to the group's context and named by the command's own name.
    auto sub_ctx = command->make_context(cmd_name, std::move(rest), &ctx);
    return command->invoke(*sub_ctx);
}

void Group::format_options(Context& ctx, HelpFormatter& formatter) {
    Command::format_options(ctx, formatter);
    format_commands(ctx, formatter);
}

void Group::format_commands(Context& ctx, HelpFormatter& formatter) {
    std::vector<std::pair<std::string, std::shared_ptr<Command>>> listed;
    for (const auto& name : list_commands(ctx)) {
        auto command = get_command(ctx, name);
        if (command && !command->hidden()) listed.emplace_back(name, std::move(command));
    }
    if (listed.empty()) return;
    std::size_t longest = 0;
    for (const auto& entry : listed) longest = std::max(longest, platform::text::display_width(entry.first));
    // Six columns are set aside beside the longest name, so width 80 and a longest name of 10
    // leave 64 for short help. A negative result is clamped to 0.
    const int limit = formatter.width() - 6 - static_cast<int>(longest);
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [name, command] : listed)
        rows.emplace_back(name, command->get_short_help_str(static_cast<std::size_t>(std::max(limit, 0))));
    const auto section = formatter.section("Commands");
    formatter.write_dl(rows);
}

}  // namespace platform::cli
