/*
 * Gives a qualified type name for messages: three library kinds get fixed names, objects name
 * themselves, and all other kinds use their plain type name.
 */
#include "Core/class_name.hpp"
#include "Platform/Value/value.hpp"

namespace core {

std::string class_name(const platform::Value& value) {
    using Kind = platform::Value::Kind;
    switch (value.kind()) {
        case Kind::Decimal: return "decimal.Decimal";
        case Kind::Path: return "pathlib.Path";
        case Kind::DateTime: return "datetime.datetime";
        case Kind::Object: return value.as_object()->class_name();
        default: return value.type_name();
    }
}

}  // namespace core
