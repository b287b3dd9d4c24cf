/*
 * Customizes the parser's help formatter. Each heading gets an extra empty line after it, and
 * every definition list uses a first column of three eighths of the width, whatever col_max the
 * caller passes. The finished text is run through the markup renderer with the stored theme only
 * when getvalue is called, so raw markup stays in the buffer until then.
 */
#include "Core/CmdLine/rich_help_formatter.hpp"

#include "Platform/Term/markup.hpp"

namespace core::cmdline {

RichHelpFormatter::RichHelpFormatter(platform::term::ThemeMap theme, std::optional<int> width,
                                     std::optional<int> max_width, std::optional<int> terminal_width)
    : HelpFormatter(width, max_width, terminal_width), theme_(std::move(theme)) {}

void RichHelpFormatter::write_heading(std::string_view heading) {
    HelpFormatter::write_heading(heading);
    write("\n");
}

void RichHelpFormatter::write_dl(const std::vector<std::pair<std::string, std::string>>& rows, int, int col_spacing) {
    // The caller's col_max is ignored; integer division rounds down, so a width of 80 gives 30 and
    // a width of 76 gives 28.
    HelpFormatter::write_dl(rows, width() * 3 / 8, col_spacing);
}

std::string RichHelpFormatter::getvalue() const {
    // Markup is rendered over the whole text at once, so tags such as [b] in help texts become
    // styled output here.
    return platform::term::render_markup(HelpFormatter::getvalue(), platform::term::Theme(theme_), true);
}

}  // namespace core::cmdline
