#pragma once
// How texts are written as YAML scalars: plain where a reader gives back the same text,
// single-quoted or double-quoted (with escapes) otherwise.
#include <optional>
#include <string>
#include <string_view>

namespace core::yaml {

/// Whether a YAML reader resolves the plain scalar `text` to something other than a text under
/// YAML 1.2 or 1.1 rules: null, booleans (also yes/no/on/off/y/n), integers (also octal, hex,
/// binary, sexagesimal), floats (also .inf/.nan), timestamps, and the "<<" and "=" keys.
bool resolves_to_non_text(std::string_view text);

/// Whether `text` can be written as a plain scalar and read back as the same text, in block
/// context or (`flow`) inside flow collections. `text` must be valid UTF-8.
bool is_plain_safe(std::string_view text, bool flow);

/// Whether `text` can be written in single quotes (every character printable; no line breaks).
bool is_single_quote_safe(std::string_view text);

/// 'text' with inner single quotes doubled.
std::string single_quoted(std::string_view text);

/// "text" with YAML escapes for quotes, backslashes, control characters and the Unicode
/// line and paragraph separators.
std::string double_quoted(std::string_view text);

/// The text written in the writer's default style: plain when safe, else single-quoted when
/// possible, else double-quoted. Nothing when `text` is not valid UTF-8.
std::optional<std::string> default_style(std::string_view text, bool flow);

/// Quoted in single quotes when possible, else double-quoted. Nothing when not valid UTF-8.
std::optional<std::string> quoted_style(std::string_view text);

}  // namespace core::yaml
