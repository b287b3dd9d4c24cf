/*
 * Splits a command's raw words into option values, positional values and leftovers in one
 * left-to-right pass. A table from every option form to its option, marked as an on or off form,
 * is built first. Each recognised form then stores a value, a count or a list entry in ParsedArgs
 * and appends the option to order. Positional words are handed to the arguments in declaration
 * order, one each, and the surplus goes to rest.
 */
#include "Platform/Cli/parser.hpp"

#include <deque>
#include <map>

#include "Platform/Cli/context.hpp"
#include "Platform/Cli/errors.hpp"

namespace platform::cli {
namespace {

struct Form {
    const Option* option;
    bool primary;  // false for the "off" forms of a flag
};

// A count adds one to the earlier int (0 when absent) and ignores the value. A multiple option
// appends to its list. Any other option keeps only its last value. Each occurrence is appended to
// order.
void store(ParsedArgs& parsed, const Option& option, const Value& value) {
    const Value key(option.name());
    if (option.count()) {
        const Value* old = parsed.opts.find(key);
        parsed.opts.set(key, Value((old && old->is_int() ? old->as_int() : 0) + 1));
    } else if (option.multiple()) {
        Value* old = parsed.opts.find(key);
        if (old == nullptr) {
            parsed.opts.set(key, Value(List{value}));
        } else {
            old->as_list_mut().push_back(value);
        }
    } else {
        parsed.opts.set(key, value);
    }
    parsed.order.push_back(&option);
}

}  // namespace

ParsedArgs tokenize(Context& ctx, const std::vector<std::shared_ptr<Parameter>>& params,
                    std::vector<std::string> args) {
    std::map<std::string, Form> forms;
    std::vector<const Parameter*> arguments;
    for (const auto& param : params) {
        if (!param->is_option()) {
            arguments.push_back(param.get());
            continue;
        }
        const auto& option = static_cast<const Option&>(*param);
        // emplace keeps the first option that registered a form, so a repeated form in a later
        // option is ignored.
        for (const auto& opt : option.opts()) forms.emplace(opt, Form{&option, true});
        for (const auto& opt : option.secondary_opts()) forms.emplace(opt, Form{&option, false});
    }

    ParsedArgs parsed;
    std::deque<std::string> rargs(args.begin(), args.end());
    std::vector<std::string> largs;

    // Flags and counts reject an attached value; an off form stores the opposite of flag_value. A
    // value option takes the attached text or else the next word, even when that word starts with
    // "-".
    const auto apply = [&](const Form& form, const std::string& used, std::optional<std::string> attached) {
        const Option& option = *form.option;
        if (option.is_flag() || option.count()) {
            if (attached) throw BadOptionUsage("Option '" + used + "' does not take a value.", &ctx);
            store(parsed, option,
                  option.count() ? Value() : Value(form.primary ? option.flag_value() : !option.flag_value()));
            return;
        }
        std::string value;
        if (attached) {
            value = *attached;
        } else if (!rargs.empty()) {
            value = rargs.front();
            rargs.pop_front();
        } else {
            throw BadOptionUsage("Option '" + used + "' requires an argument.", &ctx);
        }
        store(parsed, option, Value(value));
    };

    while (!rargs.empty()) {
        std::string arg = rargs.front();
        rargs.pop_front();
        // After "--", every remaining word is treated as positional.
        if (arg == "--") break;
        // A lone "-" is treated as positional.
        if (arg.size() > 1 && arg[0] == '-') {
            if (arg[1] == '-') {
                std::optional<std::string> attached;
                std::string name = arg;
                // The split is at the first '=', so "--config=a=b" attaches "a=b".
                if (const auto eq = arg.find('='); eq != std::string::npos) {
                    name = arg.substr(0, eq);
                    attached = arg.substr(eq + 1);
                }
                const auto it = forms.find(name);
                if (it == forms.end()) throw NoSuchOption(name, &ctx);
                apply(it->second, name, attached);
                continue;
            }
            // A cluster of short options; a value option takes the rest of the cluster.
            for (std::size_t i = 1; i < arg.size(); ++i) {
                // In "-dcFILE", with -d a flag and -c taking a value, -d is applied and -c gets
                // "FILE". If the value option ends the cluster, it takes the next word.
                const std::string name = std::string("-") + arg[i];
                const auto it = forms.find(name);
                if (it == forms.end()) throw NoSuchOption(name, &ctx);
                const Option& option = *it->second.option;
                if (!option.is_flag() && !option.count()) {
                    std::optional<std::string> attached;
                    if (i + 1 < arg.size()) attached = arg.substr(i + 1);
                    apply(it->second, name, attached);
                    break;
                }
                apply(it->second, name, std::nullopt);
            }
            continue;
        }
        // Without interspersing, the first positional word is put back and option parsing stops,
        // so that word and all later ones become positional.
        if (ctx.allow_interspersed_args) {
            largs.push_back(std::move(arg));
        } else {
            rargs.push_front(std::move(arg));
            break;
        }
    }
    largs.insert(largs.end(), rargs.begin(), rargs.end());

    std::size_t next = 0;
    // An argument with no word left gets no entry here, so handle_parse_result falls back to its
    // default.
    for (const Parameter* argument : arguments) {
        if (next < largs.size()) {
            parsed.opts.set(Value(argument->name()), Value(largs[next++]));
            parsed.order.push_back(argument);
        }
    }
    // Words beyond the declared arguments are kept in rest.
    parsed.rest.assign(largs.begin() + static_cast<std::ptrdiff_t>(next), largs.end());
    return parsed;
}

}  // namespace platform::cli
