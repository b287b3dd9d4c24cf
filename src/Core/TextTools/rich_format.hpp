#pragma once
// Rendering of console markup and of pretty-printed values into text with ANSI sequences.
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Term/theme.hpp"
#include "Platform/Value/value.hpp"

namespace core::texttools {

/// How `rich_format` renders. Every call renders into its own buffer; no state is kept.
struct RichFormatSettings {
    /// Produce styling sequences although the result is not written to a terminal; false gives
    /// plain text, as `no_color` does.
    bool force_terminal = true;
    /// Accepted for completeness; rendering into text is never interactive.
    bool force_interactive = false;
    /// Style names to style definitions, laid over the default styles for this call.
    platform::term::ThemeMap theme = {};
    /// Columns for pretty-printed values. Markup text is never wrapped.
    std::uint64_t width = 10'000'000'000ULL;
    /// A theme name or style definition applied under everything printed; empty for none.
    std::string style = {};
    /// Plain text: the markup is dropped and every ANSI sequence removed (`strip_ansi`).
    bool no_color = false;
    /// Highlight pretty-printed values (strings, numbers, True/False/None, brackets).
    bool highlight = false;
    /// Accepted for completeness; styles are always written as ANSI sequences.
    bool legacy_windows = false;
    /// Appended after the rendered text (not read as markup).
    std::string end = {};
    /// Separator between printed objects; one object is printed, so it is never used.
    std::string sep = {};
};

/// Renders `format`:
/// - a text format: every value's filled-in text is escaped (`escape_markup`), so brackets in
///   values show literally; the placeholders are filled (`format_fields`: "{}", "{0}",
///   "{name}", specifications after ":", "{{" and "}}"); the result is read as console markup
///   (`platform::term::render_markup`) with the theme and the base style;
/// - any other value: its pretty-printed form (`platform::term::pretty_spans`) within `width`
///   columns; no positional or named values may be given (std::logic_error otherwise).
/// Without colour all ANSI sequences are removed from the result. Malformed markup throws
/// platform::term::MarkupError; format errors throw as `format_fields` does.
std::string rich_format(const platform::Value& format, const platform::List& args = {},
                        const RichFormatSettings& settings = {}, const platform::Mapping& kwargs = {});

/// name + "(**" + the named arguments as a mapping, pretty-printed within 120 columns with
/// highlighting and trailing whitespace removed + ")". Used by the debug log of calls.
std::string format_function_call(std::string_view name, const platform::Mapping& kwargs);

}  // namespace core::texttools
