/*
 * Turns what the tokenizer found into each parameter's final value, and lets options and arguments
 * describe themselves in help, usage and errors. handle_parse_result is the single path: command
 * line, then environment, then default, then the missing default, followed by conversion, the
 * required check, the callback and storage in the context. The Option constructor derives the
 * name, the on/off forms and the type from the declarations. The virtual hooks missing_default,
 * raise_missing, resolve_envvar_value and get_error_hint let Option and Argument change single
 * steps of that path.
 */
#include "Platform/Cli/parameter.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Platform/Cli/context.hpp"
#include "Platform/Cli/errors.hpp"
#include "Platform/Cli/formatter.hpp"

namespace platform::cli {
namespace {

// Each char goes through unsigned char so toupper never sees a negative value.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Trims only spaces and tabs; an all-blank string gives an empty string.
std::string strip(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Counts leading non-alphanumeric characters: "--debug" gives 2, "-d" gives 1.
std::size_t prefix_length(const std::string& opt) {
    std::size_t n = 0;
    while (n < opt.size() && !std::isalnum(static_cast<unsigned char>(opt[n]))) ++n;
    return n;
}

// Runs of whitespace produce no empty words, so "a  b" gives ["a", "b"].
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

}  // namespace

Parameter::Parameter(Common common)
    : type_(std::move(common.type)),
      required_(common.required),
      default_(std::move(common.default_value)),
      callback_(std::move(common.callback)),
      metavar_(std::move(common.metavar)),
      expose_value_(common.expose_value),
      is_eager_(common.is_eager),
      envvar_(std::move(common.envvar)),
      hidden_(common.hidden),
      multiple_(common.multiple) {}

// Lists every primary form in declaration order, e.g. "'--debug' / '-d'"; secondary forms are not
// included.
std::string Parameter::get_error_hint(Context&) const {
    std::string hint;
    for (const auto& opt : opts_) hint += (hint.empty() ? "'" : " / '") + opt + "'";
    return hint;
}

// An explicit metavar wins; otherwise the upper-cased type name, or the name when there is no
// type.
std::string Parameter::make_metavar() const {
    if (metavar_) return *metavar_;
    return upper(type_ ? type_->name() : name_);
}

std::optional<std::string> Parameter::resolve_envvar_value(Context& ctx) const {
    if (envvar_) return ctx.getenv(*envvar_);
    return std::nullopt;
}

// A multiple parameter starts as an empty list, which value_is_missing still treats as missing.
Value Parameter::missing_default() const { return multiple_ ? Value(List{}) : Value(); }

bool Parameter::value_is_missing(const Value& value) const {
    return value.is_null() || (multiple_ && value.is_list() && value.as_list().empty());
}

void Parameter::raise_missing(Context& ctx) const { throw MissingParameter(&ctx, get_error_hint(ctx), "parameter"); }

// Null passes through unconverted so the required check still sees it. A conversion failure
// becomes a BadParameter naming this parameter.
Value Parameter::type_cast_value(Context& ctx, const Value& value) const {
    if (value.is_null() || !type_) return value;
    try {
        if (multiple_) {
            List converted;
            for (const auto& item : value.items()) converted.push_back(type_->convert(item));
            return Value(std::move(converted));
        }
        return type_->convert(value);
    } catch (const ConversionError& e) {
        throw BadParameter(e.what(), &ctx, get_error_hint(ctx));
    }
}

void Parameter::handle_parse_result(Context& ctx, const ParsedArgs& parsed) const {
    Value value;
    ParameterSource source = ParameterSource::Default;
    // parsed.opts holds only command-line values, so a hit here is always a CommandLine source and
    // wins over the environment.
    if (const Value* given = parsed.opts.find(Value(name_))) {
        value = *given;
        source = ParameterSource::CommandLine;
    } else if (const auto env = resolve_envvar_value(ctx)) {
        // A multiple value from the environment is split on whitespace; a single value is kept
        // whole, spaces included.
        if (multiple_) {
            List items;
            for (auto& word : split_words(*env)) items.emplace_back(std::move(word));
            value = Value(std::move(items));
        } else {
            value = Value(*env);
        }
        source = ParameterSource::Environment;
    } else if (default_) {
        value = *default_;
    } else {
        value = missing_default();
    }
    // The source is recorded before conversion, so it is set even when conversion or the required
    // check throws.
    ctx.set_parameter_source(name_, source);
    value = type_cast_value(ctx, value);
    // For flags and counts the missing default is a bool or 0, never null, so a required flag or
    // count is never reported missing.
    if (required_ && value_is_missing(value)) raise_missing(ctx);
    if (callback_) value = callback_(ctx, *this, value);
    // With expose_value off the callback still runs, but nothing is stored.
    if (expose_value_) ctx.params.set(Value(name_), value);
}

// ---------------------------------------------------------------------------------------------

Option::Option(const std::vector<std::string>& decls, OptionSettings s)
    : Parameter(Common{s.type, s.required, s.default_value, s.callback, s.metavar, s.expose_value, s.is_eager, s.envvar,
                       s.hidden, s.multiple}),
      help_(s.help.empty() ? std::nullopt : std::optional<std::string>(std::move(s.help))),
      is_flag_(s.is_flag),
      flag_value_(s.flag_value),
      count_(s.count),
      allow_from_autoenv_(s.allow_from_autoenv) {
    // A declaration that starts with a letter and has no "/" names the parameter; a later one
    // overrides an earlier one. "--on/--off" adds the off form only if it is non-empty after
    // trimming, and it always makes a flag.
    std::vector<std::string> possible_names;
    for (const auto& decl : decls) {
        if (!decl.empty() && std::isalpha(static_cast<unsigned char>(decl[0])) && decl.find('/') == std::string::npos) {
            name_ = decl;
            continue;
        }
        const auto slash = decl.find('/');
        if (slash != std::string::npos) {
            const std::string first = strip(decl.substr(0, slash));
            const std::string second = strip(decl.substr(slash + 1));
            opts_.push_back(first);
            possible_names.push_back(first);
            if (!second.empty()) secondary_opts_.push_back(second);
            is_flag_ = true;
        } else {
            opts_.push_back(decl);
            possible_names.push_back(decl);
        }
    }
    // A list of only bare identifiers leaves no form and is rejected.
    if (opts_.empty()) throw std::invalid_argument("an option needs at least one form");
    if (name_.empty()) {
        // A stable sort puts the longest prefix first, so "--debug" beats "-d" and equal prefixes
        // keep declaration order. "--Dry-Run" becomes "dry_run". Off forms are never candidates.
        std::stable_sort(possible_names.begin(), possible_names.end(),
                         [](const auto& a, const auto& b) { return prefix_length(a) > prefix_length(b); });
        const std::string& best = possible_names.front();
        name_ = best.substr(prefix_length(best));
        std::transform(name_.begin(), name_.end(), name_.begin(),
                       [](unsigned char c) { return c == '-' ? '_' : static_cast<char>(std::tolower(c)); });
    }
    // A count always loses its type and flag status. Otherwise flags default to the boolean type
    // and other options to text.
    if (count_) {
        type_ = nullptr;
        is_flag_ = false;
    } else if (!type_) {
        type_ = is_flag_ ? bool_type() : string_type();
    }
}

Value Option::missing_default() const {
    // An unset flag gets the opposite of flag_value, e.g. false when the on forms store true.
    if (is_flag_) return Value(!flag_value_);
    if (count_) return Value(0);
    return Parameter::missing_default();
}

void Option::raise_missing(Context& ctx) const { throw MissingParameter(&ctx, get_error_hint(ctx), "option"); }

// Builds rows such as "--config FILE" and "-d, --debug / --no-debug". A required option gets
// "[required]", set two spaces after any help text.
std::optional<std::pair<std::string, std::string>> Option::get_help_record(Context&) const {
    if (hidden_) return std::nullopt;
    const bool takes_value = !is_flag_ && !count_;
    std::string first = join_options(opts_);
    if (takes_value) first += " " + make_metavar();
    if (!secondary_opts_.empty()) first += " / " + join_options(secondary_opts_);
    std::string help = help_.value_or("");
    if (required_) help = help.empty() ? "[required]" : help + "  [required]";
    return std::make_pair(first, help);
}

std::string Option::get_error_hint(Context& ctx) const { return Parameter::get_error_hint(ctx); }

std::optional<std::string> Option::resolve_envvar_value(Context& ctx) const {
    if (auto explicit_value = Parameter::resolve_envvar_value(ctx)) return explicit_value;
    // This is reached when the explicit variable is absent or unset. With prefix "TOOL" and name
    // "dry_run", the variable read is "TOOL_DRY_RUN".
    if (allow_from_autoenv_ && ctx.auto_envvar_prefix) return ctx.getenv(*ctx.auto_envvar_prefix + "_" + upper(name_));
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

Argument::Argument(const std::string& name, const ArgumentSettings& s)
    : Parameter(Common{s.type ? s.type : string_type(), s.required.value_or(!s.default_value.has_value()),
                       s.default_value, s.callback, s.metavar, s.expose_value, false, std::nullopt, false, false}) {
    // An argument's single form is its name. Without an explicit setting it is required exactly
    // when it has no default, and it is never eager, hidden, multiple or read from the
    // environment.
    name_ = name;
    opts_ = {name};
}

std::string Argument::make_metavar() const {
    // An optional argument is bracketed: "dest" becomes "[DEST]".
    std::string metavar = metavar_ ? *metavar_ : upper(name_);
    return required_ ? metavar : "[" + metavar + "]";
}

void Argument::raise_missing(Context& ctx) const { throw MissingParameter(&ctx, get_error_hint(ctx), "argument"); }

std::vector<std::string> Argument::get_usage_pieces(Context&) const { return {make_metavar()}; }

// Errors name an argument by its metavar, e.g. "'DIR'".
std::string Argument::get_error_hint(Context&) const { return "'" + make_metavar() + "'"; }

}  // namespace platform::cli
