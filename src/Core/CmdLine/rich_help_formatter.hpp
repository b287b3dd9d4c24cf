#pragma once
// The help formatter that renders console markup in help texts.
#include <optional>

#include "Platform/Cli/formatter.hpp"
#include "Platform/Term/theme.hpp"

namespace core::cmdline {

/// Differs from the parser's formatter in three ways: the first column of definition lists is
/// capped at three eighths of the width (not 30); every heading is followed by an empty line;
/// the finished text is rendered as markup with `theme` (bracketed upper-case placeholders
/// such as "[OPTIONS]" and "[+]" are not markup and stay).
class RichHelpFormatter : public platform::cli::HelpFormatter {
public:
    RichHelpFormatter(platform::term::ThemeMap theme, std::optional<int> width = std::nullopt,
                      std::optional<int> max_width = std::nullopt, std::optional<int> terminal_width = std::nullopt);

    void write_heading(std::string_view heading) override;
    void write_dl(const std::vector<std::pair<std::string, std::string>>& rows, int col_max = 30,
                  int col_spacing = 2) override;
    std::string getvalue() const override;

private:
    platform::term::ThemeMap theme_;
};

}  // namespace core::cmdline
