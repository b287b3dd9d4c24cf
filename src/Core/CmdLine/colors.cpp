/*
 * Builds the colour styles from one table of SGR parameters indexed by `Color`. `sgr_params` and
 * `color_name` read an entry, and `colored` joins the parameters and wraps the value's text with
 * `sgr_styled`. Each named function and `style_of` fix one member, and `display_all_colors` writes
 * one sample line per member.
 */
#include "Core/CmdLine/colors.hpp"

#include <cstddef>
#include <iostream>
#include <ostream>

#include "Platform/Text/sgr.hpp"

namespace core::cmdline {

namespace {

// One row of the table: the member's name, up to two SGR parameters, and how many of them
// `sgr_params` exposes.
struct ColorEntry {
    std::string_view name;
    std::array<int, 2> params;
    std::size_t count;
};

// Rows must stay in the order of the `Color` enumerators, because `entry` indexes by the
// enumerator's value. Bright entries add parameter 1 to the base, e.g. Red is {31, 1} and DarkGray
// is black 30 plus 1.
constexpr std::array<ColorEntry, ALL_COLORS.size()> TABLE = {{
    {"Bold", {1, 0}, 1},
    {"Black", {30, 0}, 1},
    {"Red", {31, 1}, 2},
    {"DarkRed", {31, 0}, 1},
    {"Green", {32, 1}, 2},
    {"DarkGreen", {32, 0}, 1},
    {"Yellow", {33, 1}, 2},
    {"DarkYellow", {33, 0}, 1},
    {"Blue", {34, 1}, 2},
    {"DarkBlue", {34, 0}, 1},
    {"Magenta", {35, 1}, 2},
    {"DarkMagenta", {35, 0}, 1},
    {"Cyan", {36, 1}, 2},
    {"DarkCyan", {36, 0}, 1},
    {"White", {37, 1}, 2},
    {"Gray", {37, 0}, 1},
    {"DarkGray", {30, 1}, 2},
}};

// Casts the enumerator to an index, e.g. Color::Red is 2, the third row.
const ColorEntry& entry(Color color) { return TABLE[static_cast<std::size_t>(color)]; }

}  // namespace

std::span<const int> sgr_params(Color color) {
    const ColorEntry& e = entry(color);
    return {e.params.data(), e.count};
}

std::string_view color_name(Color color) { return entry(color).name; }

std::string colored(Color color, const platform::Value& value) {
    std::string params;
    // For Red the loop appends 31 then 1, which gives the parameter text "31;1" seen in the tests.
    for (const int p : sgr_params(color)) platform::text::append_sgr_parameter(params, p);
    return platform::text::sgr_styled(params, value.str());
}

std::string bold(const platform::Value& value) { return colored(Color::Bold, value); }
std::string black(const platform::Value& value) { return colored(Color::Black, value); }
std::string red(const platform::Value& value) { return colored(Color::Red, value); }
std::string dark_red(const platform::Value& value) { return colored(Color::DarkRed, value); }
std::string green(const platform::Value& value) { return colored(Color::Green, value); }
std::string dark_green(const platform::Value& value) { return colored(Color::DarkGreen, value); }
std::string yellow(const platform::Value& value) { return colored(Color::Yellow, value); }
std::string dark_yellow(const platform::Value& value) { return colored(Color::DarkYellow, value); }
std::string blue(const platform::Value& value) { return colored(Color::Blue, value); }
std::string dark_blue(const platform::Value& value) { return colored(Color::DarkBlue, value); }
std::string magenta(const platform::Value& value) { return colored(Color::Magenta, value); }
std::string dark_magenta(const platform::Value& value) { return colored(Color::DarkMagenta, value); }
std::string cyan(const platform::Value& value) { return colored(Color::Cyan, value); }
std::string dark_cyan(const platform::Value& value) { return colored(Color::DarkCyan, value); }
std::string white(const platform::Value& value) { return colored(Color::White, value); }
std::string gray(const platform::Value& value) { return colored(Color::Gray, value); }
std::string dark_gray(const platform::Value& value) { return colored(Color::DarkGray, value); }

Style style_of(Color color) {
    return [color](const platform::Value& value) { return colored(color, value); };
}

void display_all_colors(std::ostream& out) {
    // The lines are collected into one string, written with a single insertion and then flushed.
    std::string text;
    for (Color c : ALL_COLORS) {
        text += colored(c, "Color." + std::string(color_name(c)));
        text += '\n';
    }
    out << text;
    out.flush();
}

void display_all_colors() { display_all_colors(std::cout); }

}  // namespace core::cmdline
