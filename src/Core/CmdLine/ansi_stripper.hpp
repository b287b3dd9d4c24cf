#pragma once
// Removing ANSI sequences from a stream of text on its way to a stream that should not get them.
#include <string>
#include <string_view>

namespace core::cmdline {

/// What a standard stream loses of the ANSI sequences written to it.
enum class AnsiRemoval {
    none,    ///< every sequence reaches the stream
    styles,  ///< only the styles go (SGR: ESC "[" digits, ";" or ":", "m"); cursor moves and erasing stay
    all,     ///< every sequence goes
};

/// Removes ANSI sequences (see platform::text::scan_ansi_sequence) from a stream of text fed in
/// pieces of any size. Removing all: CSI sequences, the two-character escapes and OSC sequences,
/// which leaves a hyperlink's text alone. Removing styles: SGR sequences only; every other
/// sequence passes unchanged. A sequence cut between two pieces is held back until it is complete.
class AnsiStripper {
public:
    explicit AnsiStripper(AnsiRemoval removal = AnsiRemoval::all) : styles_only_(removal == AnsiRemoval::styles) {}
    std::string feed(std::string_view piece);

private:
    bool styles_only_;
    std::string held_;  ///< the start of a sequence that the next piece may complete
};

}  // namespace core::cmdline
