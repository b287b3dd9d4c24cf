/*
 * Renders either a format text or any other value into a string with ANSI styling. A text format
 * is filled by format_fields with each filled-in value escaped as markup, then parsed as markup
 * into styled spans; any other value is pretty-printed into spans. Both paths meet in
 * render_spans; end is appended and, without colour, every ANSI sequence is stripped, also any
 * that came from values.
 */
#include "Core/TextTools/rich_format.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>

#include "Core/TextTools/str_format.hpp"
#include "Core/TextTools/strip.hpp"
#include "Platform/Term/markup.hpp"
#include "Platform/Term/pretty.hpp"

namespace core::texttools {

namespace term = platform::term;

std::string rich_format(const platform::Value& format, const platform::List& args, const RichFormatSettings& settings,
                        const platform::Mapping& kwargs) {
    // Colour needs force_terminal set and no_color unset; either one alone turns it off.
    const bool color = settings.force_terminal && !settings.no_color;
    const term::Theme theme =
        settings.theme.empty() ? term::Theme::defaults() : term::Theme::defaults().layered(settings.theme);
    const term::Style base = settings.style.empty() ? term::Style{} : term::resolve_style(settings.style, theme);

    std::vector<term::Span> spans;
    if (format.is_text()) {
        const std::string text =
            format_fields(format.as_text(), args, kwargs, [](std::string_view s) { return term::escape_markup(s); });
        spans = term::parse_markup(text, theme, base);
    } else {
        if (!args.empty() || !kwargs.empty())
            throw std::logic_error("rich_format: values given for a format of type " + format.type_name());
        // width is 64-bit and may exceed size_t on some targets, so it is clamped before the cast.
        const auto width =
            static_cast<std::size_t>(std::min<std::uint64_t>(settings.width, std::numeric_limits<std::size_t>::max()));
        spans = term::pretty_spans(format, {.width = width, .indent_size = 4}, theme, settings.highlight, base);
    }
    std::string out = term::render_spans(spans, color);
    out += settings.end;
    if (!color) out = strip_ansi(out);
    return out;
}

std::string format_function_call(std::string_view name, const platform::Mapping& kwargs) {
    std::string args = rich_format(platform::Value(kwargs), {}, {.width = 120, .highlight = true});
    const std::size_t end = args.find_last_not_of(" \t\r\n\v\f");
    args.resize(end == std::string::npos ? 0 : end + 1);
    return std::string(name) + "(**" + args + ")";
}

}  // namespace core::texttools
