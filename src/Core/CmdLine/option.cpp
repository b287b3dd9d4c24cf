/*
 * Extends the parser's option with exclusion checking before the parser's normal handling. The
 * check runs only when this option appears in the parsed command-line options, so defaults and the
 * environment never trigger it. The message names the options in their long form.
 */
#include "Core/CmdLine/option.hpp"

#include <algorithm>

#include "Core/TextTools/join.hpp"
#include "Platform/Cli/errors.hpp"

namespace core::cmdline {
namespace {

// Turns a stored name into its quoted long form, e.g. "advanced_help" becomes "'--advanced-help'".
std::string long_form(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return "'--" + name + "'";
}

}  // namespace

Option::Option(const std::vector<std::string>& decls, platform::cli::OptionSettings settings, OptionExtras extras)
    : platform::cli::Option(decls, std::move(settings)), extras_(std::move(extras)) {}

void Option::handle_parse_result(platform::cli::Context& ctx, const platform::cli::ParsedArgs& parsed) const {
    if (!extras_.mutually_exclusive.empty() && parsed.opts.contains(platform::Value(name()))) {
        std::vector<std::string> given;
        // The set is ordered, so excluded names appear sorted; join gives for example "'--a',
        // '--b' and '--c'".
        for (const auto& other : extras_.mutually_exclusive) {
            if (parsed.opts.contains(platform::Value(other))) given.push_back(long_form(other));
        }
        if (!given.empty()) {
            throw platform::cli::UsageError(long_form(name()) + " is mutually exclusive with " +
                                            core::texttools::join(", ", given, " and "));
        }
    }
    // The parser's handling runs only after the check passes, so an excluded pair fails before
    // either value is processed.
    platform::cli::Option::handle_parse_result(ctx, parsed);
}

bool CommandDef::has_param(const std::string& name) const {
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p->name() == name; });
}

}  // namespace core::cmdline
