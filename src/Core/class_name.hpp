#pragma once
#include <string>

#include "Platform/Value/value_fwd.hpp"

namespace core {

/// The qualified name of the value's type for messages: the built-in kinds stand without prefix
/// ("str", "int", "float", "bool", "list", "tuple", "dict", "NoneType"), the library kinds with
/// their component ("decimal.Decimal", "pathlib.Path", "datetime.datetime"), and objects give
/// their own `class_name()` ("Component.Type").
std::string class_name(const platform::Value& value);

}  // namespace core
