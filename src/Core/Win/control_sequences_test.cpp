/*
 * Checks the control-sequence constants byte for byte, the digit and final letter for each erase
 * choice, and the exact error text when not exactly one choice is set. Both erase functions are
 * run on each error case.
 */
#include "Core/Win/control_sequences.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace core::win {
namespace {

TEST(ControlSequences, Constants) {
    EXPECT_EQ(CURSOR_HIDE, "\x1b[?25l");
    EXPECT_EQ(CURSOR_SHOW, "\x1b[?25h");
    // The literal is split because "\x1b7" would read 7 as a further hex digit of the escape.
    EXPECT_EQ(SAVE_CURSOR_POSITION,
              "\x1b"
              "7");
    EXPECT_EQ(RESTORE_CURSOR_POSITION,
              "\x1b"
              "8");
    EXPECT_EQ(RESET_DEFAULTS, "\x1b[!p");
}

TEST(ControlSequences, EraseChoices) {
    EXPECT_EQ(erase_in_line({.from_current_position = true}), "\x1b[0K");
    EXPECT_EQ(erase_in_line({.to_current_position = true}), "\x1b[1K");
    EXPECT_EQ(erase_in_line({.entire = true}), "\x1b[2K");
    EXPECT_EQ(erase_in_display({.from_current_position = true}), "\x1b[0J");
    EXPECT_EQ(erase_in_display({.to_current_position = true}), "\x1b[1J");
    EXPECT_EQ(erase_in_display({.entire = true}), "\x1b[2J");
}

TEST(ControlSequences, NotExactlyOneChoice) {
    const std::string head =
        "Expected exactly one of from_current_position, from_beginning or entire to be True but got ";
    struct Case {
        EraseMode mode;
        std::string message;
    };
    const Case cases[] = {
        {{}, head},
        {{.from_current_position = true, .entire = true}, head + "from_current_position and entire"},
        {{.from_current_position = true, .to_current_position = true, .entire = true},
         head + "from_current_position, from_beginning and entire"},
    };
    for (const auto& c : cases) {
        // Both functions share one signature, so each case runs through a list of function
        // pointers.
        for (auto erase : {erase_in_line, erase_in_display}) {
            try {
                erase(c.mode);
                ADD_FAILURE() << "no error";
            } catch (const std::invalid_argument& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
    }
}

}  // namespace
}  // namespace core::win
