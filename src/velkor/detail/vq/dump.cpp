/*
 * Renders platform values as JSON or YAML text for the console, with an optional prefix on each
 * line.
 */
#include "velkor/detail/vq/dump.hpp"

#include "Core/TextTools/indent.hpp"
#include "Core/Yaml/yaml_formatter.hpp"
#include "Core/json.hpp"

namespace vq {

std::string dump_json(const platform::Value& value, const std::string& prefix) {
    core::json::DumpOptions options;
    options.indent = 4;
    options.ensure_ascii = false;
    return core::texttools::indent(core::json::dumps(value, options), prefix);
}

std::string dump_yaml(const platform::Value& value, const std::string& prefix) {
    std::string text = core::yaml::YamlFormatter().dumps(core::json::to_json_data(value));
    // Strips the trailing spaces, tabs, CR and LF the YAML writer leaves, so the result never ends
    // in a line feed.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' || text.back() == '\r')) {
        text.pop_back();
    }
    return core::texttools::indent(text, prefix);
}

}  // namespace vq
