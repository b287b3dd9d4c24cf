#pragma once
// Colours YAML text for a terminal with a dark background.
#include <string>
#include <string_view>

namespace core::yaml {

/// The SGR sequences of the highlighter's fixed colour table for dark backgrounds. Plain texts
/// and blanks stay uncoloured; every coloured piece ends with RESET.
struct YamlColors {
    static constexpr std::string_view KEY = "\x1b[94m";          // bright blue
    static constexpr std::string_view STRING = "\x1b[33m";       // yellow: quoted texts
    static constexpr std::string_view NUMBER = "\x1b[96m";       // bright cyan: numbers, booleans, null
    static constexpr std::string_view COMMENT = "\x1b[90m";      // gray
    static constexpr std::string_view PUNCTUATION = "\x1b[37m";  // light gray: - : , [ ] { } and markers
    static constexpr std::string_view RESET = "\x1b[0m";
};

/// `text` with keys, quoted texts, numbers and other non-text scalars, comments and punctuation
/// coloured by `YamlColors`, and trailing white space removed. Meant for the writer's own output;
/// constructs it does not know (block scalars, anchors, tags) are left uncoloured.
std::string style_yaml(std::string_view text);

}  // namespace core::yaml
