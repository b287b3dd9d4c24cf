#pragma once
// Virtual-terminal control sequences for the console: cursor visibility and erasing.
#include <string>
#include <string_view>

namespace core::win {

inline constexpr std::string_view CURSOR_HIDE = "\x1b[?25l";
inline constexpr std::string_view CURSOR_SHOW = "\x1b[?25h";
inline constexpr std::string_view SAVE_CURSOR_POSITION =
    "\x1b"
    "7";
inline constexpr std::string_view RESTORE_CURSOR_POSITION =
    "\x1b"
    "8";
inline constexpr std::string_view RESET_DEFAULTS = "\x1b[!p";

/// What to erase; exactly one member must be true. `to_current_position` is called
/// "from_beginning" in error messages.
struct EraseMode {
    bool from_current_position = false;  ///< from the cursor to the end (digit 0)
    bool to_current_position = false;    ///< from the beginning to the cursor (digit 1)
    bool entire = false;                 ///< the whole line or display (digit 2)
};

/// ESC "[" digit "K". Throws std::invalid_argument "Expected exactly one of from_current_position,
/// from_beginning or entire to be True but got <the true names joined by ", " and " and ">"
/// when not exactly one choice is true.
std::string erase_in_line(const EraseMode& mode);
/// ESC "[" digit "J", with the same choices and error as `erase_in_line`.
std::string erase_in_display(const EraseMode& mode);

}  // namespace core::win
