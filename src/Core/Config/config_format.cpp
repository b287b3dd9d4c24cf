/*
 * Turns configurations into commented YAML. Secrets are masked first, then AddSourceComments
 * rebuilds the containers with each scalar's source as a comment, and the YAML formatter writes
 * the result.
 */
#include "Core/Config/config_format.hpp"

#include <system_error>

#include "Core/CmdLine/colors.hpp"
#include "Core/Config/add_source_comments.hpp"
#include "Core/Config/config_operations.hpp"
#include "Core/TextTools/indent.hpp"
#include "Core/Yaml/style_yaml.hpp"
#include "Core/Yaml/yaml_formatter.hpp"

namespace core::config {

using platform::Value;

Value add_source_comments(const Value& config) {
    const ConfigDict* dict = as_config_dict(config);
    // Only a ConfigDict brings a table; any other mapping gets null and so no comments.
    AddSourceComments comments(dict == nullptr ? nullptr : &dict->source());
    return process_dict(comments, config);
}

Value add_source_comments(const ConfigDict& config) { return add_source_comments(config.as_value()); }

std::string format_config(const ConfigDict& config, std::optional<int> indent, bool quote_keys, bool quote_values) {
    const Value commented = add_source_comments(hide_confidential_values(config));
    std::string text = core::yaml::dump_with_yaml_formatter(commented, indent, quote_keys, quote_values);
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    // Text that is all white space gives npos and shrinks to empty.
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

void log_config(const LogFunction& log, std::string_view format, const ConfigDict& config) {
    log(format, Value(core::texttools::indent(core::yaml::style_yaml(format_config(config)), "    ")));
}

std::string format_config_file(const std::filesystem::path& path) {
    // The error_code overload makes a failed check show the path as not found instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return "    " + core::cmdline::white(Value(path));
    return "    " + core::cmdline::dark_gray(Value(path)) + " " + core::cmdline::gray(Value("not found"));
}

}  // namespace core::config
