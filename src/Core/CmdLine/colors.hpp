#pragma once
// ANSI colour styles: each wraps a value's text form in one SGR sequence and the full reset.
#include <array>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Value/value.hpp"

namespace core::cmdline {

/// The colour table; each member stands for a fixed list of SGR parameters (see `sgr_params`).
/// Bright colours are the base colour plus bold, dark ones the base colour alone.
enum class Color {
    Bold,
    Black,
    Red,
    DarkRed,
    Green,
    DarkGreen,
    Yellow,
    DarkYellow,
    Blue,
    DarkBlue,
    Magenta,
    DarkMagenta,
    Cyan,
    DarkCyan,
    White,
    Gray,
    DarkGray,
};

/// Every member, in table order (the order `display_all_colors` lists them).
inline constexpr std::array<Color, 17> ALL_COLORS = {
    Color::Bold,   Color::Black,      Color::Red,   Color::DarkRed,  Color::Green,    Color::DarkGreen,
    Color::Yellow, Color::DarkYellow, Color::Blue,  Color::DarkBlue, Color::Magenta,  Color::DarkMagenta,
    Color::Cyan,   Color::DarkCyan,   Color::White, Color::Gray,     Color::DarkGray,
};

/// The SGR parameter numbers of a member, e.g. {31, 1} for `Color::Red`.
std::span<const int> sgr_params(Color color);
/// The member's name without qualification, e.g. "DarkRed".
std::string_view color_name(Color color);

/// ESC "[" + the member's parameters joined by ";" + "m" + the value's text form + ESC "[0m".
std::string colored(Color color, const platform::Value& value);

/// A function from any value to styled text; an empty `Style` means "write unstyled".
using Style = std::function<std::string(const platform::Value&)>;

/// `colored` with the member fixed; one per member of the table.
std::string bold(const platform::Value& value);
std::string black(const platform::Value& value);
std::string red(const platform::Value& value);
std::string dark_red(const platform::Value& value);
std::string green(const platform::Value& value);
std::string dark_green(const platform::Value& value);
std::string yellow(const platform::Value& value);
std::string dark_yellow(const platform::Value& value);
std::string blue(const platform::Value& value);
std::string dark_blue(const platform::Value& value);
std::string magenta(const platform::Value& value);
std::string dark_magenta(const platform::Value& value);
std::string cyan(const platform::Value& value);
std::string dark_cyan(const platform::Value& value);
std::string white(const platform::Value& value);
std::string gray(const platform::Value& value);
std::string dark_gray(const platform::Value& value);

/// The style function of a member (the same function as the named one above).
Style style_of(Color color);

/// Writes one line per member, in table order: "Color.<Name>" styled with that member, each
/// followed by "\n". The first form writes to standard output.
void display_all_colors();
void display_all_colors(std::ostream& out);

}  // namespace core::cmdline
