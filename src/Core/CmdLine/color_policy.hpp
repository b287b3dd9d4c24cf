#pragma once
// Which ANSI sequences a standard stream keeps, from whether it is a terminal and the
// NO_COLOR and FORCE_COLOR settings.
#include <optional>
#include <string>

#include "Core/CmdLine/ansi_stripper.hpp"

namespace core::cmdline {

/// What a stream loses: NO_COLOR (set, not empty) removes the styles even on a terminal, which
/// keeps the cursor and erase sequences that redraw and remove progress bars, and everything off
/// a terminal; otherwise FORCE_COLOR (set, not empty) keeps everything even off a terminal;
/// otherwise everything is kept exactly on a terminal and removed elsewhere.
AnsiRemoval ansi_removal(bool is_terminal, const std::optional<std::string>& no_color,
                         const std::optional<std::string>& force_color);

}  // namespace core::cmdline
