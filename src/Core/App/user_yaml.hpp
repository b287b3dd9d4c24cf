#pragma once
// Parsing YAML that a user wrote.
#include <string_view>

#include "Platform/Yaml/yaml_reader.hpp"

namespace core::app {

/// The YAML document in `text`, with the place of every key, value and element
/// (`platform::yaml::load`); its root is null for an empty document. A document the reader
/// refuses (syntax, a second document, a duplicate key, a merge key without mappings, aliases
/// that copy too much, nesting too deep, ...) throws UserError "while parsing YAML" caused by UserValueError with
/// the reader's message, which names the line and column.
platform::yaml::Document parse_user_yaml(std::string_view text);

}  // namespace core::app
