#pragma once
// Colour handling of the standard streams: ANSI sequences reach a terminal and are removed on
// their way to anything else (a pipe, a file), so styled text can be written unconditionally.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core::cmdline {

/// Removes ANSI sequences from a stream of text fed in pieces of any size: CSI sequences
/// (ESC "[" parameters, intermediates, final byte), the two-character escapes ESC + 0x40..0x5F,
/// and OSC sequences (ESC "]" ... BEL or ESC "\"), which leaves a hyperlink's text alone.
/// A sequence cut between two pieces is held back until it is complete.
class AnsiStripper {
public:
    std::string feed(std::string_view text);

private:
    enum class State { Text, Escape, Csi, Osc, OscEscape };
    State state_ = State::Text;
    std::string held_;
};

/// Whether a stream keeps its colour sequences: NO_COLOR (set, not empty) removes them even on a
/// terminal, otherwise FORCE_COLOR (set, not empty) keeps them even off one; otherwise they are
/// kept exactly on a terminal.
bool keeps_ansi(bool is_terminal, const std::optional<std::string>& no_color,
                const std::optional<std::string>& force_color);

/// Whether the standard stream with that descriptor (1 or 2) is a terminal.
bool is_terminal(int fd);

/// The console's column count: COLUMNS when it holds a positive number, else the width of the
/// terminal on standard output, else 80.
int console_columns();

/// While alive, everything written to standard output and standard error (C stdio and the C++
/// streams alike) passes a filter that removes ANSI sequences where `keeps_ansi` says so.
/// Restores the streams when destroyed. Only one may be alive at a time.
class AnsiOutputGuard {
public:
    AnsiOutputGuard();
    ~AnsiOutputGuard();
    AnsiOutputGuard(const AnsiOutputGuard&) = delete;
    AnsiOutputGuard& operator=(const AnsiOutputGuard&) = delete;
    bool stdout_keeps_ansi() const { return stdout_keeps_; }
    bool stderr_keeps_ansi() const { return stderr_keeps_; }

    struct Impl;

private:
    bool stdout_keeps_ = true;
    bool stderr_keeps_ = true;
    std::unique_ptr<Impl> impl_;
};

/// Turns on the colour handling of the standard streams (see AnsiOutputGuard).
[[nodiscard]] std::unique_ptr<AnsiOutputGuard> enable_ansi_handling();

}  // namespace core::cmdline
