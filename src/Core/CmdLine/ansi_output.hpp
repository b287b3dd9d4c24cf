#pragma once
// Colour handling of the standard streams: ANSI sequences reach a terminal and are removed on
// their way to anything else (a pipe, a file), so styled text can be written unconditionally.
#include <memory>

#include "Core/CmdLine/ansi_stripper.hpp"

namespace core::cmdline {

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
