#pragma once
// The options of the framework: an option of the parser that can be advanced (listed only in
// the advanced help), carry another help text for the advanced help, and exclude others.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Cli/command.hpp"
#include "Platform/Cli/parameter.hpp"

namespace core::cmdline {

struct OptionExtras {
    /// Listed only in the advanced help, in its own section.
    bool advanced = false;
    /// Replaces the help text while the advanced help is shown; empty: none.
    std::string advanced_help{};
    /// Names (as the parser keeps them: lower case, "_" between words) of options that may
    /// not be given on the command line together with this one.
    std::set<std::string> mutually_exclusive{};
};

class Option : public platform::cli::Option {
public:
    Option(const std::vector<std::string>& decls, platform::cli::OptionSettings settings, OptionExtras extras = {});
    bool advanced() const { return extras_.advanced; }
    const std::string& advanced_help() const { return extras_.advanced_help; }
    const std::set<std::string>& mutually_exclusive() const { return extras_.mutually_exclusive; }

    /// Raises a usage error tied to no command when this option and an option it excludes
    /// were both given on the command line ("'--a' is mutually exclusive with '--b'"); values
    /// from the environment or defaults do not count.
    void handle_parse_result(platform::cli::Context& ctx, const platform::cli::ParsedArgs& parsed) const override;

private:
    OptionExtras extras_;
};

/// A command function being prepared: its callback, the options attached to it (in the order
/// declared), and the wrapper maker that error handling attaches for a group's commands.
struct CommandDef {
    platform::cli::Callback callback{};
    std::vector<std::shared_ptr<platform::cli::Parameter>> params{};
    std::function<platform::cli::Callback(platform::cli::Callback)> handle_exceptions_decorator{};

    /// Whether an attached parameter has that name.
    bool has_param(const std::string& name) const;
};

}  // namespace core::cmdline
