#pragma once
// Console markup: "[bold red]text[/]" turned into text with ANSI SGR sequences and OSC 8 links.
//
// Which brackets are markup. A square bracket opens a tag only when its content, up to the next
// "]" and without another "[", is one of:
//   - a style definition that `try_parse_style` accepts ("b", "bold white on red", "#ff0000"),
//   - the name of a style of the theme ("error", "progress.description"),
//   - "link=" followed by a target (a hyperlink, closed by "[/link]"),
//   - "/" alone (closes the most recently opened tag) or "/" followed by one of the above
//     (closes the most recent open tag written the same way; for links "[/link]").
// Every other bracket is literal text: "[OPTIONS]", "[+]", "[1, 2]", "[default: 3]".
// Escapes: a run of backslashes directly before "[" stands for half as many backslashes, and
// when the run is odd the bracket is literal ("\[b]" shows "[b]"). Backslashes elsewhere are
// literal. Tags left open at the end are closed there.
// Errors: a closing tag with nothing matching to close, and "[link=]" without a target, throw
// MarkupError naming the tag and its position.
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Term/style.hpp"
#include "Platform/Term/theme.hpp"

namespace platform::term {

/// A run of text with the one style it is drawn in.
struct Span {
    std::string text;
    Style style;
    friend bool operator==(const Span&, const Span&) = default;
};

/// Parses markup into runs of text (adjacent runs of equal style merged). `base` lies under
/// every run. Throws MarkupError on malformed markup.
std::vector<Span> parse_markup(std::string_view markup, const Theme& theme = Theme::defaults(), const Style& base = {});

/// Writes runs as text. With `color`, each styled run becomes SGR start + text + ESC "[0m",
/// and a run with a link is enclosed in ESC "]8;;" target ESC "\" ... ESC "]8;;" ESC "\";
/// runs are cut at line feeds so that every line carries its own sequences. Without `color`,
/// the plain text.
std::string render_spans(const std::vector<Span>& spans, bool color = true);

/// `render_spans(parse_markup(...))`. `base_style` (a theme name or a style definition, empty
/// for none) lies under the whole text; an unknown one throws MarkupError.
std::string render_markup(std::string_view markup, const Theme& theme = Theme::defaults(), bool color = true,
                          std::string_view base_style = {});

/// The style named by a theme name or given by a definition; throws MarkupError otherwise.
Style resolve_style(std::string_view name_or_definition, const Theme& theme = Theme::defaults());

/// Escapes text so that markup shows it literally, whatever markup is put before or after it:
/// every "[" gets a backslash and the backslashes directly before it are doubled; a trailing
/// run of backslashes is doubled and followed by the empty pair "[none][/none]", so that it
/// cannot escape a tag that follows. Other backslashes stay.
std::string escape_markup(std::string_view text);

}  // namespace platform::term
