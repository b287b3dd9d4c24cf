/*
 * Builds the erase sequences ESC "[" digit "K" or "J" from an EraseMode, after checking that
 * exactly one choice is set.
 */
#include "Core/Win/control_sequences.hpp"

#include <stdexcept>
#include <vector>

#include "Core/TextTools/join.hpp"

namespace core::win {

namespace {

// Names are collected in a fixed order, so the message always lists them in that order whichever
// fields are set.
char erase_digit(const EraseMode& mode) {
    std::vector<std::string> chosen;
    if (mode.from_current_position) chosen.emplace_back("from_current_position");
    if (mode.to_current_position) chosen.emplace_back("from_beginning");
    if (mode.entire) chosen.emplace_back("entire");
    if (chosen.size() != 1) {
        const std::vector<std::string> all{"from_current_position", "from_beginning", "entire"};
        // As the test messages show, ", " joins the names and " or " or " and " comes before the
        // last one. When no choice is set, nothing follows "got ".
        throw std::invalid_argument("Expected exactly one of " + texttools::join(", ", all, " or ") +
                                    " to be True but got " + texttools::join(", ", chosen, " and "));
    }
    // Reached only with exactly one choice set: 0 for the cursor to the end, 1 for the beginning
    // to the cursor, 2 for the whole line or display.
    return mode.from_current_position ? '0' : mode.to_current_position ? '1' : '2';
}

}  // namespace

std::string erase_in_line(const EraseMode& mode) { return std::string("\x1b[") + erase_digit(mode) + 'K'; }

std::string erase_in_display(const EraseMode& mode) { return std::string("\x1b[") + erase_digit(mode) + 'J'; }

}  // namespace core::win
