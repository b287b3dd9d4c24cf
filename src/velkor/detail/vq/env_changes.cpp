/*
 * Computes how a new environment mapping differs from an old one and shows each difference as a
 * set command, on the console or in one log message. env_diff finds removed, added and changed
 * names. env_changes drops hidden names and rewrites plain values so that an old value at the
 * start or end appears as %NAME%. Confidential values are masked only when written out. Without an
 * old mapping, the process environment is the base.
 */
#include "velkor/detail/vq/env_changes.hpp"

#include "Core/App/confidential.hpp"
#include "Core/TextTools/list2cmdline.hpp"
#include "velkor/detail/vq/command_echo.hpp"
#include "velkor/detail/vq/styled_args.hpp"

namespace vq {
namespace {

// Null values and empty texts count as absent, just like missing names.
bool present(const platform::Value* value) {
    if (!value || value->is_null()) return false;
    return !(value->is_text() && value->as_text().empty());
}

const platform::Value* find(const EnvMapping& env, const std::string& name) {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : &it->second;
}

}  // namespace

EnvMapping env_diff(const EnvMapping& old_env, const EnvMapping& new_env) {
    EnvMapping diff;
    for (const auto& [name, old_value] : old_env) {
        // A removed variable is recorded with the empty text, which is shown as "set NAME=".
        if (present(&old_value) && !present(find(new_env, name))) diff[name] = platform::Value("");
    }
    for (const auto& [name, new_value] : new_env) {
        if (!present(&new_value)) continue;
        const platform::Value* old_value = find(old_env, name);
        // Recorded when absent before or when the value differs; an unchanged value is skipped.
        if (!present(old_value) || *old_value != new_value) diff[name] = new_value;
    }
    return diff;
}

std::string new_env_var_value_using_old(const std::string& name, const std::optional<std::string>& old_value,
                                        const std::string& new_value) {
    // Without an old value there is nothing to refer to, so the new value is used as it is.
    if (!old_value || old_value->empty()) return new_value;
    const std::string reference = "%" + name + "%";
    // Example: name PATH, old "C:\a", new "C:\a;C:\b"; the new value starts with "C:\a;", so the
    // result is "%PATH%;C:\b".
    if (new_value.starts_with(*old_value + ";")) return reference + ";" + new_value.substr(old_value->size() + 1);
    const std::string tail = ";" + *old_value;
    // Example: old "C:\a", new "C:\b;C:\a"; the tail ";C:\a" is cut off, so the result is
    // "C:\b;%PATH%". Only a whole entry set off by a semicolon matches.
    if (new_value.ends_with(tail)) return new_value.substr(0, new_value.size() - tail.size()) + ";" + reference;
    return new_value;
}

std::vector<std::pair<std::string, platform::Value>> env_changes(const EnvMapping& new_env,
                                                                 const std::optional<EnvMapping>& old_env,
                                                                 const std::set<std::string>& hide) {
    // With no old mapping, every present new variable counts as added.
    const EnvMapping old_or_empty = old_env.value_or(EnvMapping{});
    std::vector<std::pair<std::string, platform::Value>> changes;
    // EnvMapping is a std::map, so the changes come out sorted by name.
    for (const auto& [name, value] : env_diff(old_or_empty, new_env)) {
        if (hide.contains(name)) continue;
        const platform::Value* old_value = find(old_or_empty, name);
        // A confidential value keeps its kind, so that whoever shows it shows its mask; a
        // confidential old value is never spelled out as part of a plain new one either.
        if (core::app::is_confidential(value) || (old_value && core::app::is_confidential(*old_value))) {
            changes.emplace_back(name, value);
            continue;
        }
        const std::optional<std::string> old_text =
            present(old_value) ? std::optional<std::string>(old_value->str()) : std::nullopt;
        // A removed variable's empty new value matches neither pattern, so it stays empty.
        changes.emplace_back(name, platform::Value(new_env_var_value_using_old(name, old_text, value.str())));
    }
    return changes;
}

void echo_env_changes(const std::optional<EnvMapping>& new_env, const std::optional<EnvMapping>& old_env,
                      const std::set<std::string>& hide, const EchoOptions& options) {
    if (!new_env) return;
    // With no old mapping given, the comparison base is the process's current environment.
    const EnvMapping old_or_process = old_env ? *old_env : process_environment();
    for (const auto& [name, value] : env_changes(*new_env, old_or_process, hide)) {
        // Masking happens only here, so the change list still holds the confidential value itself.
        const std::string assignment = name + "=" + core::app::hide_confidential(value).str();
        echo_cmdline({platform::Value("set"), platform::Value(assignment)}, cmdline_style(), options);
    }
}

void log_env_changes(const LogFunction& log, const std::optional<EnvMapping>& new_env,
                     const std::optional<EnvMapping>& old_env, const std::set<std::string>& hide) {
    if (!new_env) return;
    const EnvMapping old_or_process = old_env ? *old_env : process_environment();
    std::string lines;
    for (const auto& [name, value] : env_changes(*new_env, old_or_process, hide)) {
        if (!lines.empty()) lines += "\n";
        lines += "    set " + name + "=" + core::app::hide_confidential(value).str();
    }
    // With no changes nothing is logged, not even the heading.
    if (lines.empty()) return;
    // All change lines go in as the single argument of the one %s, so one log call covers them
    // all.
    log("Changing environment variables:\n%s", {platform::Value(lines)});
}

void log_cmd_line_call(const LogFunction& log, const platform::List& cmd_line) {
    platform::List masked;
    masked.reserve(cmd_line.size());
    // Each argument is masked before styling and quoting, so a confidential argument appears in
    // the log only as its mask.
    for (const platform::Value& arg : cmd_line) masked.push_back(core::app::hide_confidential(arg));
    log("Calling command\n    %s", {platform::Value(core::texttools::list2cmdline(styled_args(masked)))});
}

}  // namespace vq
