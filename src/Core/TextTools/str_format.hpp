#pragma once
// Brace formatting over values: "{}", "{0}", "{name}", "{!r}", "{:>10}", "{{" and "}}".
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "Platform/Value/value.hpp"

namespace core::texttools {

/// The largest width or precision a specification may give ("{:4096}", "{:.4096f}"); a larger
/// one is an invalid specification, so that no format asks for more fill or digits than this.
inline constexpr std::size_t MAX_FORMAT_WIDTH = 4096;

/// Formats one value by a format specification of the form
/// [[fill]align][sign][#][0][width][grouping][.precision][type]:
/// texts (and values without a numeric type) are padded and cut as text, integers take the
/// types b c d n o x X (and the float types), floats e E f F g G n %; grouping is "," or "_".
/// Throws std::invalid_argument for a specification that does not fit the value.
std::string format_value(const platform::Value& value, std::string_view spec);

/// Fills the replacement fields of `format`: "{}" takes the next positional value, "{N}" the
/// positional value N, "{name}" the named value whose key is the text `name`; "!r" or "!s"
/// after the name gives the debug representation or the text form; a specification may follow
/// a colon (`format_value`); "{{" and "}}" stand for one brace. `transform`, when given, is
/// applied to every filled-in field. Throws std::invalid_argument for a malformed format or a
/// mix of automatic and manual numbering, std::out_of_range for a missing value.
std::string format_fields(std::string_view format, const platform::List& args, const platform::Mapping& kwargs = {},
                          const std::function<std::string(std::string_view)>& transform = {});

}  // namespace core::texttools
