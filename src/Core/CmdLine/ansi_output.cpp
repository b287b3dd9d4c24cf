/*
 * Removes ANSI escape sequences from text that arrives in pieces. It also decides, per stream, how
 * much to remove from the environment and whether the stream is a terminal, and it answers
 * terminal questions through core::win.
 */
#include "Core/CmdLine/ansi_output.hpp"

#include <cstdlib>

#include "Core/Win/terminal.hpp"
#include "Platform/Text/ansi_sequence.hpp"

namespace core::cmdline {

// A sequence cut at the end of a piece is kept in held_ and placed in front of the next piece. For
// example, "\x1b[3" yields nothing, and "1;1mre" then completes the sequence and yields "re". An
// ESC that starts no sequence is copied, and scanning resumes right after it.
std::string AnsiStripper::feed(std::string_view piece) {
    std::string joined;
    std::string_view text = piece;
    if (!held_.empty()) {
        joined = std::move(held_) + std::string(piece);
        held_.clear();
        text = joined;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    std::size_t esc = 0;
    while ((esc = text.find(platform::text::ESC, i)) != std::string_view::npos) {
        out.append(text, i, esc - i);
        const platform::text::AnsiSequence sequence = platform::text::scan_ansi_sequence(text.substr(esc));
        if (sequence.scan == platform::text::AnsiScan::Incomplete) {
            held_ = text.substr(esc);  // the next piece may complete it
            return out;
        }
        if (sequence.scan == platform::text::AnsiScan::NotASequence) {
            out += platform::text::ESC;
            i = esc + 1;
            continue;
        }
        // Removing styles keeps cursor moves, erasing and hyperlinks: they are no style.
        if (styles_only_ && !sequence.is_sgr()) out.append(text, esc, sequence.length);
        i = esc + sequence.length;
    }
    out.append(text, i, std::string_view::npos);
    return out;
}

AnsiRemoval ansi_removal(bool terminal, const std::optional<std::string>& no_color,
                         const std::optional<std::string>& force_color) {
    // A non-empty NO_COLOR wins over FORCE_COLOR. On a terminal it removes styles only; anywhere
    // else it removes everything.
    if (no_color && !no_color->empty()) return terminal ? AnsiRemoval::styles : AnsiRemoval::all;
    if (force_color && !force_color->empty()) return AnsiRemoval::none;
    // With neither variable set, a terminal gets every sequence and anything else gets none.
    return terminal ? AnsiRemoval::none : AnsiRemoval::all;
}

// Any descriptor other than 2 is treated as stdout.
bool is_terminal(int fd) { return core::win::is_terminal(fd == 2 ? "stderr" : "stdout"); }

int console_columns() { return core::win::width(); }

}  // namespace core::cmdline
