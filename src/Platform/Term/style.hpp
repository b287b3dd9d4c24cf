#pragma once
// Console styles: attributes, foreground and background colours and a hyperlink target, parsed
// from style definitions such as "bold red on white" and written as ANSI SGR parameters.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::term {

/// Malformed console markup or an invalid style definition.
class MarkupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A terminal colour: unset, the terminal's default, one of 256 palette entries (0-7 the
/// standard colours, 8-15 their bright forms) or a 24-bit colour.
struct TermColor {
    enum class Kind : std::uint8_t { Unset, Default, Palette, Rgb };
    Kind kind = Kind::Unset;
    std::uint8_t index = 0;
    std::uint8_t r = 0, g = 0, b = 0;

    bool is_set() const { return kind != Kind::Unset; }
    friend bool operator==(const TermColor&, const TermColor&) = default;
};

/// A style. Attributes are tri-state: a style may turn one on, turn it off ("not bold") or
/// leave it alone; colours and the link may be unset. Combining lays one style over another.
struct Style {
    enum Attribute : std::uint16_t {
        BOLD = 1 << 0,
        DIM = 1 << 1,
        ITALIC = 1 << 2,
        UNDERLINE = 1 << 3,
        BLINK = 1 << 4,
        REVERSE = 1 << 5,
        CONCEAL = 1 << 6,
        STRIKE = 1 << 7,
    };
    std::uint16_t defined = 0;  ///< attributes this style decides
    std::uint16_t on = 0;       ///< values of the decided attributes
    TermColor fg, bg;
    std::string link;  ///< hyperlink target, empty for none

    /// True when the style changes nothing.
    bool is_null() const { return defined == 0 && !fg.is_set() && !bg.is_set() && link.empty(); }
    /// This style with `over` laid on top: what `over` decides wins.
    Style combined(const Style& over) const;
    /// The SGR parameters ("1;31;47"): attributes that are on, then foreground, then background;
    /// empty when the style draws nothing.
    std::string sgr_params() const;

    friend bool operator==(const Style&, const Style&) = default;
};

/// Parses a style definition: whitespace-separated words, each an attribute ("bold"/"b",
/// "dim"/"d", "italic"/"i", "underline"/"u", "blink", "reverse"/"r", "conceal"/"c",
/// "strike"/"s"), "not" before an attribute, a colour ("default", "black", "red", "green",
/// "yellow", "blue", "magenta", "cyan", "white", "bright_" forms, "color(N)", "#rrggbb",
/// "rgb(r,g,b)"), "on" before a colour (background), or "link" before a target. "none" alone
/// is the null style. Words are lower case; nothing else is accepted.
/// Returns nothing when the text is not a valid definition.
std::optional<Style> try_parse_style(std::string_view definition);
/// As `try_parse_style`, but throws MarkupError naming the definition when it is invalid.
Style parse_style(std::string_view definition);

}  // namespace platform::term
