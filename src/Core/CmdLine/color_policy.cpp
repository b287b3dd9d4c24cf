#include "Core/CmdLine/color_policy.hpp"

namespace core::cmdline {

// NO_COLOR is tested first, so it wins over FORCE_COLOR. An empty value counts as unset, e.g.
// NO_COLOR="" on a terminal keeps everything.
AnsiRemoval ansi_removal(bool terminal, const std::optional<std::string>& no_color,
                         const std::optional<std::string>& force_color) {
    if (no_color && !no_color->empty()) return terminal ? AnsiRemoval::styles : AnsiRemoval::all;
    if (force_color && !force_color->empty()) return AnsiRemoval::none;
    return terminal ? AnsiRemoval::none : AnsiRemoval::all;
}

}  // namespace core::cmdline
