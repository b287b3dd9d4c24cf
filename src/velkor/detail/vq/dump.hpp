#pragma once
// Values written as indented JSON or YAML text for showing on the console.
#include <string>

#include "Platform/Value/value.hpp"

namespace vq {

/// The framework's JSON text of `value` (indentation 4, non-ASCII characters as they are), with
/// every line that is not blank prefixed with `prefix`.
std::string dump_json(const platform::Value& value, const std::string& prefix = "");

/// `value` turned into plain data (mappings, sequences, texts, numbers, booleans) and written as
/// YAML with the writer's default settings, trailing whitespace removed, every line that is not
/// blank prefixed with `prefix`.
std::string dump_yaml(const platform::Value& value, const std::string& prefix = "");

}  // namespace vq
