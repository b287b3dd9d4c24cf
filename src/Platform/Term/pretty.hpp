#pragma once
// Pretty printing of values: their debug representation, with containers spread over several
// lines when the one-line form is wider than the width.
#include <cstddef>
#include <string>
#include <vector>

#include "Platform/Term/markup.hpp"
#include "Platform/Value/value.hpp"

namespace platform::term {

struct PrettyOptions {
    std::size_t width = 80;       ///< columns available, counted in code points
    std::size_t indent_size = 4;  ///< spaces per nesting level of a spread container
};

/// The debug representation of `value` (as `Value::repr`), where every list, tuple or mapping
/// whose one-line form does not fit spreads over lines: the opening bracket, one item per line
/// one level deeper with "," after every item but the last, the closing bracket. Empty
/// containers and other values always stay on one line.
std::string pretty_repr(const Value& value, const PrettyOptions& options = {});

/// The same text as runs styled by the theme's "repr.*" styles (texts "repr.str", numbers
/// "repr.number", True "repr.bool_true", False "repr.bool_false", None "repr.none", brackets
/// "repr.brace"); with `highlight` false every run has the null style. `base` lies under all.
std::vector<Span> pretty_spans(const Value& value, const PrettyOptions& options, const Theme& theme, bool highlight,
                               const Style& base = {});

}  // namespace platform::term
