#pragma once
// Scalars resolved by the YAML 1.2 core schema.
#include <optional>
#include <stdexcept>
#include <string_view>

#include "Platform/Value/value_fwd.hpp"

namespace platform::yaml {

/// The types of the core schema.
enum class CoreType { Null, Bool, Int, Float, Str };

/// An integer that does not fit in 64 bits.
class IntegerRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

/// The type the core schema gives a plain scalar: null for "", "~", "null", "Null", "NULL";
/// bool for true/false in the same three spellings; int for decimal digits with an optional
/// sign, "0o" with octal digits and "0x" with hexadecimal digits; float for decimal fractions
/// and exponents, ".inf" with an optional sign and ".nan" (each in its three spellings); str
/// for everything else ("yes", "017" is the int 17, "1_000" a text).
CoreType core_type(std::string_view plain);

/// The value of a plain scalar by the core schema. Throws IntegerRangeError for an integer
/// beyond the 64-bit range.
Value resolve_plain(std::string_view plain);

/// The value of `text` as the type `type` (the scalar carried that type's tag): nothing when the
/// text is not of that type. Throws IntegerRangeError like `resolve_plain`.
std::optional<Value> resolve_as(CoreType type, std::string_view text);

}  // namespace platform::yaml
