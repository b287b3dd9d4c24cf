#pragma once
// Configurations shown as YAML with each value's source as an end-of-line comment.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Config/config_dict.hpp"
#include "Platform/Value/value.hpp"

namespace core::config {

/// `config` (a `ConfigDict`, or any mapping) as commented YAML containers: every scalar with a
/// non-null source in the configuration's table carries the source's text form as its comment.
platform::Value add_source_comments(const platform::Value& config);
platform::Value add_source_comments(const ConfigDict& config);

/// The configuration as YAML text (`dump_with_yaml_formatter` with these settings; by default
/// indentation 4, keys plain, texts in single quotes) with confidential values masked, every value
/// followed by "  # " and its source, and trailing white space removed.
std::string format_config(const ConfigDict& config, std::optional<int> indent = std::nullopt, bool quote_keys = false,
                          bool quote_values = true);

/// A logging function: a "%s"-style format and its one argument.
using LogFunction = std::function<void(std::string_view format, const platform::Value& argument)>;

/// Calls `log` with `format` and the formatted configuration, coloured for a terminal
/// (`style_yaml`) and with four blanks in front of every non-blank line.
void log_config(const LogFunction& log, std::string_view format, const ConfigDict& config);

/// One line for a list of configuration files: four blanks and the path in white when it is an
/// existing regular file; else four blanks, the path in dark gray and " not found" in gray.
std::string format_config_file(const std::filesystem::path& path);

}  // namespace core::config
