/*
 * Turns exceptions into the text shown to users. Every type test goes through `as`, which rethrows
 * the exception_ptr. `format_into` renders a cause chain line by line, indenting group members.
 * `get_err_msg_log_msg_and_code` looks at the deepest exception of the chain and picks the screen
 * text, the log text and the exit code.
 */
#include "Core/CmdLine/error_format.hpp"

#include "Core/CmdLine/colors.hpp"
#include "Core/errors.hpp"
#include "Platform/Cli/errors.hpp"
#include "Platform/Logging/log_record.hpp"
#include "Platform/Term/markup.hpp"

namespace core::cmdline {
namespace {

// Catching by const reference also matches types derived from E. The result points into the
// exception object held by `error`, or is null when the type does not match.
template <class E>
const E* as(const std::exception_ptr& error, E* = nullptr) {
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return &e;  // the object lives as long as `error` holds it
    } catch (...) {
        return nullptr;
    }
}

bool is_user_break(const std::exception_ptr& error) {
    return as<core::UserBreak>(error) != nullptr || as<platform::cli::Abort>(error) != nullptr;
}

// A themed error's message goes through the markup renderer with that error's theme; any other
// message is coloured red as a whole.
std::string styled_message(const std::exception_ptr& error) {
    const std::string message = error_message(error);
    if (const auto* themed = as<ThemedError>(error)) {
        const platform::term::Theme theme(themed->theme());
        return platform::term::render_markup(message, theme, true, "error");
    }
    return red(platform::Value(message));
}

// With keep_markup the raw message is returned. Otherwise the markup is rendered with styling off,
// using the error's theme when it has one.
std::string plain_message(const std::exception_ptr& error, bool keep_markup) {
    std::string message = error_message(error);
    if (keep_markup) return message;
    const auto* themed = as<ThemedError>(error);
    const platform::term::Theme theme = themed ? platform::term::Theme(themed->theme()) : platform::term::Theme();
    return platform::term::render_markup(message, theme, false);
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Each level indents two more spaces. A group with one member shows that member's chain at the
// same level; otherwise its members are numbered from 1, with their chains one level deeper. E.g.
// a group of two at level 0 gives "msg (2 errors):", then "1:", then the first member's chain
// indented two spaces.
void format_into(std::vector<std::string>& lines, const std::vector<std::exception_ptr>& chain, int level) {
    const std::string indent(static_cast<std::size_t>(level) * 2, ' ');
    for (const auto& error : chain) {
        const auto* group = as<core::UserErrorGroup>(error);
        if (group == nullptr) {
            lines.push_back(indent + styled_message(error));
            continue;
        }
        const auto& members = group->members();
        lines.push_back(indent + styled_message(error) +
                        red(platform::Value(" (" + std::to_string(members.size()) + " errors):")));
        if (members.size() == 1) {
            format_into(lines, get_nested_exceptions_by_cause(members.front()), level);
            continue;
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            lines.push_back(indent + red(platform::Value(std::to_string(i + 1) + ":")));
            format_into(lines, get_nested_exceptions_by_cause(members[i]), level + 1);
        }
    }
}

}  // namespace

std::vector<std::exception_ptr> get_nested_exceptions_by_cause(const std::exception_ptr& error) {
    return platform::logging::exception_chain(error);
}

std::string error_message(const std::exception_ptr& error) {
    // A std::exception gives its what(); a user break that is not one gives "User break"; anything
    // else gives an empty message.
    if (const auto* e = as<std::exception>(error)) return e->what();
    if (is_user_break(error)) return "User break";
    return {};
}

// Mirrors `format_into` as data: the messages of a one-member group continue the flat list, while
// a larger group adds one nested list per member.
platform::List nested_error_messages(const std::exception_ptr& error, bool keep_markup) {
    platform::List messages;
    for (const auto& e : get_nested_exceptions_by_cause(error)) {
        messages.emplace_back(plain_message(e, keep_markup));
        const auto* group = as<core::UserErrorGroup>(e);
        if (group == nullptr) continue;
        if (group->members().size() == 1) {
            for (auto& m : nested_error_messages(group->members().front(), keep_markup))
                messages.push_back(std::move(m));
        } else {
            for (const auto& member : group->members())
                messages.emplace_back(nested_error_messages(member, keep_markup));
        }
    }
    return messages;
}

std::string format_error_chain(const std::vector<std::exception_ptr>& chain, int level) {
    std::vector<std::string> lines;
    format_into(lines, chain, level);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

std::optional<UserFacingError> get_err_msg_log_msg_and_code(const std::exception_ptr& error) {
    auto chain = get_nested_exceptions_by_cause(error);
    if (chain.empty()) return std::nullopt;
    const std::exception_ptr deepest = chain.back();

    // Only the deepest exception decides. A break gives the same red text for the screen and the
    // log, with status 1.
    if (is_user_break(deepest)) {
        const std::string text = red(platform::Value("User break"));
        return UserFacingError{text, text, 1};
    }
    if (const auto* parser_error = as<platform::cli::CliError>(deepest)) {
        // The trimmed parser report goes to the screen and only its last line to the log; e.g.
        // "Usage: x\n\nError: bad" logs "Error: bad".
        const std::string report = trim(parser_error->report());
        const auto last_break = report.rfind('\n');
        const std::string last_line = last_break == std::string::npos ? report : report.substr(last_break + 1);
        return UserFacingError{red(platform::Value(report)), red(platform::Value(last_line)),
                               parser_error->exit_code()};
    }
    // A StopApplication is shown by its own message alone, without the rest of the chain.
    if (as<core::StopApplication>(deepest)) chain = {deepest};
    if (as<core::UserError>(deepest) || as<core::StopApplication>(deepest)) {
        const std::string text = format_error_chain(chain);
        return UserFacingError{text, text, 1};
    }
    return std::nullopt;
}

}  // namespace core::cmdline
