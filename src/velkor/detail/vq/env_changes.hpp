#pragma once
// Environment changes shown as "set NAME=value" commands, with a variable's old value written
// as %NAME% where the new one extends it.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Value/value.hpp"
#include "velkor/detail/vq/echo.hpp"

namespace vq {

/// Variable name to value (text, or a confidential value). Names compare exactly; an empty
/// value counts as absent.
using EnvMapping = std::map<std::string, platform::Value>;

/// A log function of one level: a "%s"-style format and its arguments.
using LogFunction = std::function<void(const std::string& format, const std::vector<platform::Value>& args)>;

/// The process's environment now.
EnvMapping process_environment();

/// Sorted by name: names removed (old present, new absent) with the empty text, added ones
/// with the new value, and changed ones with the new value.
EnvMapping env_diff(const EnvMapping& old_env, const EnvMapping& new_env);

/// "%NAME%;rest" when the new value starts with the old one and ";", else "start;%NAME%" when it
/// ends with ";" and the old one, else the new value. An absent old value changes nothing.
std::string new_env_var_value_using_old(const std::string& name, const std::optional<std::string>& old_value,
                                        const std::string& new_value);

/// The changes of `env_diff(old, new)` in its order, without the hidden names, each value
/// written with `new_env_var_value_using_old` (a confidential value is kept as it is, so that it
/// is masked when shown).
std::vector<std::pair<std::string, platform::Value>> env_changes(
    const EnvMapping& new_env, const std::optional<EnvMapping>& old_env = std::nullopt,
    const std::set<std::string>& hide = {});

/// Echoes "set NAME=value" (green) for every change; the old mapping defaults to the process's
/// environment. Nothing without a new mapping.
void echo_env_changes(const std::optional<EnvMapping>& new_env, const std::optional<EnvMapping>& old_env = std::nullopt,
                      const std::set<std::string>& hide = {}, const EchoOptions& options = {});

/// Logs "Changing environment variables:\n%s" once with one "    set NAME=value" line per change
/// (masked); nothing when there are no changes or no new mapping.
void log_env_changes(const LogFunction& log, const std::optional<EnvMapping>& new_env,
                     const std::optional<EnvMapping>& old_env = std::nullopt, const std::set<std::string>& hide = {});

/// Logs "Calling command\n    %s" with the masked, command-prompt-quoted command line.
void log_cmd_line_call(const LogFunction& log, const platform::List& cmd_line);

}  // namespace vq
