/*
 * Turns style definitions into Style values and Style values into SGR parameter lists.
 * try_parse_style splits the text into words: a keyword ("not", "on", "link") consumes the next
 * word, any other word must be an attribute name or a colour, and one unknown word rejects the
 * whole definition; parse_style turns that rejection into a MarkupError. combined lays one Style
 * over another through the defined/on attribute masks, and sgr_params writes attributes in bit
 * order, then foreground, then background through append_color.
 */
#include "Platform/Term/style.hpp"

#include <array>
#include <charconv>
#include <vector>

#include "Platform/Text/sgr.hpp"

namespace platform::term {

namespace {

// Position is the palette index: "red" is 1, and "bright_red" adds 8 to give 9.
constexpr std::array<std::string_view, 8> COLOR_NAMES = {"black", "red",     "green", "yellow",
                                                         "blue",  "magenta", "cyan",  "white"};

struct AttributeName {
    std::string_view name;
    std::uint16_t bit;
};

// Long and short names map to the same bit; "blink" has no short form.
constexpr std::array<AttributeName, 15> ATTRIBUTE_NAMES = {{
    {"bold", Style::BOLD},
    {"b", Style::BOLD},
    {"dim", Style::DIM},
    {"d", Style::DIM},
    {"italic", Style::ITALIC},
    {"i", Style::ITALIC},
    {"underline", Style::UNDERLINE},
    {"u", Style::UNDERLINE},
    {"blink", Style::BLINK},
    {"reverse", Style::REVERSE},
    {"r", Style::REVERSE},
    {"conceal", Style::CONCEAL},
    {"c", Style::CONCEAL},
    {"strike", Style::STRIKE},
    {"s", Style::STRIKE},
}};

// SGR numbers of the attribute bits, in bit order.
constexpr std::array<int, 8> ATTRIBUTE_SGR = {1, 2, 3, 4, 5, 7, 8, 9};

std::optional<std::uint16_t> attribute_bit(std::string_view word) {
    for (const auto& a : ATTRIBUTE_NAMES)
        if (a.name == word) return a.bit;
    return std::nullopt;
}

// Accepts only non-empty decimal text filling the whole view with a value from 0 to 255: "256",
// "12a" and "" fail, and "-1" parses but fails the range check.
std::optional<int> parse_byte(std::string_view s) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty() || v < 0 || v > 255) return std::nullopt;
    return v;
}

std::optional<TermColor> parse_color(std::string_view word) {
    TermColor c;
    if (word == "default") {
        c.kind = TermColor::Kind::Default;
        return c;
    }
    std::string_view base = word;
    int offset = 0;
    if (base.starts_with("bright_")) {
        base.remove_prefix(7);
        offset = 8;
    }
    for (std::size_t i = 0; i < COLOR_NAMES.size(); ++i) {
        if (COLOR_NAMES[i] == base) {
            c.kind = TermColor::Kind::Palette;
            c.index = static_cast<std::uint8_t>(static_cast<int>(i) + offset);
            return c;
        }
    }
    // A "bright_" prefix on a name outside the eight colours fails here instead of falling through
    // to the other colour forms.
    if (offset) return std::nullopt;
    if (word.starts_with("color(") && word.ends_with(')')) {
        // Takes the text between "color(" and ")": "color(200)" gives palette index 200, "color()"
        // fails.
        const auto v = parse_byte(word.substr(6, word.size() - 7));
        if (!v) return std::nullopt;
        c.kind = TermColor::Kind::Palette;
        c.index = static_cast<std::uint8_t>(*v);
        return c;
    }
    // Each pair of hex digits is one channel: "#ff8000" gives 255, 128, 0; a pair that is not two
    // hex digits fails.
    if (word.size() == 7 && word[0] == '#') {
        std::array<std::uint8_t, 3> rgb{};
        for (std::size_t k = 0; k < 3; ++k) {
            unsigned v = 0;
            const char* first = word.data() + 1 + 2 * k;
            const auto [p, ec] = std::from_chars(first, first + 2, v, 16);
            if (ec != std::errc() || p != first + 2) return std::nullopt;
            rgb[k] = static_cast<std::uint8_t>(v);
        }
        c.kind = TermColor::Kind::Rgb;
        c.r = rgb[0];
        c.g = rgb[1];
        c.b = rgb[2];
        return c;
    }
    if (word.starts_with("rgb(") && word.ends_with(')')) {
        std::string_view inner = word.substr(4, word.size() - 5);
        std::array<std::uint8_t, 3> rgb{};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t comma = inner.find(',');
            // The first two parts must end at a comma and the last must contain none, so
            // "rgb(1,2)" and "rgb(1,2,3,4)" both fail.
            if ((k < 2) == (comma == std::string_view::npos)) return std::nullopt;
            const auto v = parse_byte(inner.substr(0, comma));
            if (!v) return std::nullopt;
            rgb[k] = static_cast<std::uint8_t>(*v);
            inner = k < 2 ? inner.substr(comma + 1) : std::string_view{};
        }
        c.kind = TermColor::Kind::Rgb;
        c.r = rgb[0];
        c.g = rgb[1];
        c.b = rgb[2];
        return c;
    }
    return std::nullopt;
}

// Splits on spaces and tabs only; runs of them yield no empty words, and other whitespace stays
// inside a word.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) words.push_back(s.substr(i, j - i));
        i = j;
    }
    return words;
}

// Palette 0-7 become 30-37 (background 40-47), 8-15 become 90-97 (100-107), higher indexes the
// form 38;5;N (48;5;N), and RGB 38;2;r;g;b (48;2;r;g;b); Unset adds nothing. Bright red, index 9,
// as foreground gives 91.
void append_color(std::string& out, const TermColor& c, bool background) {
    using platform::text::append_sgr_parameter;
    switch (c.kind) {
        case TermColor::Kind::Unset: break;
        case TermColor::Kind::Default: append_sgr_parameter(out, background ? 49 : 39); break;
        case TermColor::Kind::Palette:
            if (c.index < 8) {
                append_sgr_parameter(out, (background ? 40 : 30) + c.index);
            } else if (c.index < 16) {
                append_sgr_parameter(out, (background ? 100 : 90) + c.index - 8);
            } else {
                append_sgr_parameter(out, background ? 48 : 38);
                append_sgr_parameter(out, 5);
                append_sgr_parameter(out, c.index);
            }
            break;
        case TermColor::Kind::Rgb:
            append_sgr_parameter(out, background ? 48 : 38);
            append_sgr_parameter(out, 2);
            for (const int part : {c.r, c.g, c.b}) append_sgr_parameter(out, part);
            break;
    }
}

}  // namespace

Style Style::combined(const Style& over) const {
    Style s = *this;
    // Attributes `over` decides take its values and the rest keep this style's: a bold style
    // combined with "not bold" ends with bold decided and off.
    s.on = static_cast<std::uint16_t>((on & ~over.defined) | (over.on & over.defined));
    s.defined = static_cast<std::uint16_t>(defined | over.defined);
    // Colours and the link are replaced only when `over` sets them.
    if (over.fg.is_set()) s.fg = over.fg;
    if (over.bg.is_set()) s.bg = over.bg;
    if (!over.link.empty()) s.link = over.link;
    return s;
}

std::string Style::sgr_params() const {
    std::string out;
    // Only attributes both decided and on are written, so "not bold" adds no parameter; bit 5
    // (REVERSE) maps to 7, CONCEAL to 8 and STRIKE to 9.
    for (std::size_t bit = 0; bit < ATTRIBUTE_SGR.size(); ++bit) {
        if (on & defined & (1u << bit)) platform::text::append_sgr_parameter(out, ATTRIBUTE_SGR[bit]);
    }
    if (fg.is_set()) append_color(out, fg, false);
    if (bg.is_set()) append_color(out, bg, true);
    return out;
}

std::optional<Style> try_parse_style(std::string_view definition) {
    const auto words = split_words(definition);
    if (words.empty()) return std::nullopt;
    Style style;
    // "none" is accepted only alone; among other words it is an unknown word and fails.
    if (words.size() == 1 && words[0] == "none") return style;
    // Later words override earlier ones: "red blue" gives a blue foreground and "bold not bold"
    // leaves bold decided and off.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w == "not" || w == "on" || w == "link") {
            // A keyword as the last word has nothing to apply to and fails.
            if (i + 1 >= words.size()) return std::nullopt;
            const std::string_view next = words[++i];
            if (w == "not") {
                const auto bit = attribute_bit(next);
                if (!bit) return std::nullopt;
                style.defined |= *bit;
                style.on = static_cast<std::uint16_t>(style.on & ~*bit);
            } else if (w == "on") {
                const auto c = parse_color(next);
                if (!c) return std::nullopt;
                style.bg = *c;
            } else {
                // The target is one word taken verbatim, so it cannot hold spaces or tabs.
                style.link = std::string(next);
            }
        } else if (const auto bit = attribute_bit(w)) {
            style.defined |= *bit;
            style.on |= *bit;
        } else if (const auto c = parse_color(w)) {
            style.fg = *c;
        } else {
            return std::nullopt;
        }
    }
    return style;
}

Style parse_style(std::string_view definition) {
    if (auto s = try_parse_style(definition)) return *s;
    // The message quotes the whole definition, not the offending word.
    throw MarkupError("unable to parse '" + std::string(definition) + "' as a style");
}

}  // namespace platform::term
