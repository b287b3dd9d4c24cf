#pragma once
// Records and mappings seen as plain mappings of field names to values.
#include <optional>

#include "Platform/Value/value_fwd.hpp"

namespace core {

/// The mapping of field names to values of `value`, or nothing: a plain copy of a mapping (or of a
/// mapping-like object's entries); a record's fields, with nested records (also inside sequences and
/// mappings) turned into mappings; nothing for anything else.
std::optional<platform::Mapping> safe_as_dict(const platform::Value& value);

/// `safe_as_dict`, but nothing or an empty mapping fails with std::invalid_argument
/// "Cannot get dictionary from {obj}" ({obj} is the value's text form).
platform::Mapping as_dict(const platform::Value& value);

}  // namespace core
