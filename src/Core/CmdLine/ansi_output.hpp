#pragma once
// Colour handling of the standard streams: ANSI sequences reach a terminal and are removed on
// their way to anything else (a pipe, a file), so styled text can be written unconditionally.
#include <cstdio>
#include <memory>
#include <optional>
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

/// What a stream loses: NO_COLOR (set, not empty) removes the styles even on a terminal, which
/// keeps the cursor and erase sequences that redraw and remove progress bars, and everything off
/// a terminal; otherwise FORCE_COLOR (set, not empty) keeps everything even off a terminal;
/// otherwise everything is kept exactly on a terminal and removed elsewhere.
AnsiRemoval ansi_removal(bool is_terminal, const std::optional<std::string>& no_color,
                         const std::optional<std::string>& force_color);

/// Whether the standard stream with that descriptor (1 or 2) is a terminal.
bool is_terminal(int fd);

/// The console's column count: COLUMNS when it holds a positive number, else the width of the
/// terminal on standard output, else 80.
int console_columns();

/// While alive, everything written to standard output and standard error (C stdio and the C++
/// streams alike) passes a filter that removes the ANSI sequences that `ansi_removal` says.
/// Restores the streams when destroyed. Only one may be alive at a time.
class AnsiOutputGuard {
public:
    AnsiOutputGuard();
    ~AnsiOutputGuard();
    AnsiOutputGuard(const AnsiOutputGuard&) = delete;
    AnsiOutputGuard& operator=(const AnsiOutputGuard&) = delete;
    AnsiRemoval stdout_removal() const { return stdout_removal_; }
    AnsiRemoval stderr_removal() const { return stderr_removal_; }

    struct Impl;

private:
    AnsiRemoval stdout_removal_ = AnsiRemoval::none;
    AnsiRemoval stderr_removal_ = AnsiRemoval::none;
    std::unique_ptr<Impl> impl_;
};

/// Turns on the colour handling of the standard streams (see AnsiOutputGuard).
[[nodiscard]] std::unique_ptr<AnsiOutputGuard> enable_ansi_handling();

}  // namespace core::cmdline
