#include "Core/CmdLine/ansi_output.hpp"

#include <cstdlib>

#include "Core/Win/terminal.hpp"

namespace core::cmdline {
namespace {

// ESC "[" followed by parameters made only of digits, ";" and ":" (no private marker, no
// intermediates) and the final "m": Select Graphic Rendition, a colour or style.
bool is_sgr(std::string_view csi_body, char final_byte) {
    if (final_byte != 'm') return false;
    for (const char c : csi_body)
        if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return false;
    return true;
}

}  // namespace

std::string AnsiStripper::feed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (state_) {
            case State::Text:
                if (c == '\x1b') {
                    state_ = State::Escape;
                    held_.assign(1, c);
                } else {
                    out += c;
                }
                break;
            case State::Escape:
                if (c == '[') {
                    state_ = State::Csi;
                    held_ += c;
                } else if (c == ']') {
                    state_ = State::Osc;
                    held_ += c;
                } else if (u >= 0x40 && u <= 0x5F) {
                    if (styles_only_) out += held_ + c;  // a two-character escape: no style
                    state_ = State::Text;
                    held_.clear();
                } else {
                    out += held_;  // not a sequence we remove (ESC 7 and the like)
                    out += c;
                    held_.clear();
                    state_ = State::Text;
                }
                break;
            case State::Csi:
                if ((u >= 0x30 && u <= 0x3F) || (u >= 0x20 && u <= 0x2F)) {
                    held_ += c;
                } else if (u >= 0x40 && u <= 0x7E) {
                    if (styles_only_ && !is_sgr(std::string_view(held_).substr(2), c)) out += held_ + c;
                    held_.clear();
                    state_ = State::Text;
                } else {
                    // Not a well-formed sequence: only its introducer goes, and only when all go.
                    out += styles_only_ ? held_ : held_.substr(2);
                    out += c;
                    held_.clear();
                    state_ = State::Text;
                }
                break;
            case State::Osc:
                if (c == '\x07') {
                    if (styles_only_) out += held_ + c;  // a hyperlink is no style
                    held_.clear();
                    state_ = State::Text;
                } else if (c == '\x1b') {
                    state_ = State::OscEscape;
                    held_ += c;
                } else if (c == '\n') {
                    // A hyperlink never spans lines: drop only ESC "]", and only when all go.
                    out += styles_only_ ? held_ : held_.substr(2);
                    out += c;
                    held_.clear();
                    state_ = State::Text;
                } else {
                    held_ += c;
                }
                break;
            case State::OscEscape:
                if (c == '\\') {
                    if (styles_only_) out += held_ + c;
                    held_.clear();
                    state_ = State::Text;
                } else {
                    held_ += c;
                    state_ = State::Osc;
                }
                break;
        }
    }
    return out;
}

AnsiRemoval ansi_removal(bool terminal, const std::optional<std::string>& no_color,
                         const std::optional<std::string>& force_color) {
    if (no_color && !no_color->empty()) return terminal ? AnsiRemoval::styles : AnsiRemoval::all;
    if (force_color && !force_color->empty()) return AnsiRemoval::none;
    return terminal ? AnsiRemoval::none : AnsiRemoval::all;
}

bool is_terminal(int fd) { return core::win::is_terminal(fd == 2 ? "stderr" : "stdout"); }

int console_columns() { return core::win::width(); }

}  // namespace core::cmdline
