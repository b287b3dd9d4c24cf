/*
 * Classifies the escape sequence at the start of a text. The byte after ESC selects the CSI
 * scanner, the OSC scanner or the two-byte escape rule, and every path returns an AnsiSequence
 * whose length tells the caller how many bytes to take. Incomplete means more input could finish
 * the sequence, so a caller can hold the bytes back. NotASequence, with length 1, means only the
 * ESC is consumed and it counts as text.
 */
#include "Platform/Text/ansi_sequence.hpp"

#include <cassert>

namespace platform::text {

namespace {

constexpr char BEL = '\x07';

bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }
unsigned char byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

AnsiSequence scan_csi(std::string_view text) {
    // The three classes are disjoint, so the greedy scan is the whole story.
    std::size_t k = 2;
    while (k < text.size() && in(byte_at(text, k), 0x30, 0x3F)) ++k;
    while (k < text.size() && in(byte_at(text, k), 0x20, 0x2F)) ++k;
    // Reaching the end after only parameter and intermediate bytes is not an error, because a
    // final byte may still arrive: "\x1b[31" gives Incomplete with length 4.
    if (k == text.size()) return {AnsiScan::Incomplete, AnsiKind::Csi, k, {}, 0};
    // Any other byte, such as a parameter after an intermediate in "\x1b[!1m", ends the attempt,
    // and only the ESC is consumed.
    if (!in(byte_at(text, k), 0x40, 0x7E)) return {AnsiScan::NotASequence, AnsiKind::Csi, 1, {}, 0};
    // The parameters run from just after "[" up to the final byte, intermediates included.
    return {AnsiScan::Sequence, AnsiKind::Csi, k + 1, text.substr(2, k - 2), text[k]};
}

AnsiSequence scan_osc(std::string_view text) {
    for (std::size_t k = 2; k < text.size(); ++k) {
        if (text[k] == BEL) return {AnsiScan::Sequence, AnsiKind::Osc, k + 1, {}, 0};
        // A line feed before any terminator makes ESC "]" a two-byte escape, so the rest of the
        // line stays text.
        if (text[k] == '\n') return {AnsiScan::Sequence, AnsiKind::Escape, 2, {}, 0};
        if (text[k] == ESC) {
            // A trailing ESC may be the first half of ESC "\", so the result must stay Incomplete.
            if (k + 1 == text.size()) break;
            if (text[k + 1] == '\\') return {AnsiScan::Sequence, AnsiKind::Osc, k + 2, {}, 0};
        }
    }
    return {AnsiScan::Incomplete, AnsiKind::Osc, text.size(), {}, 0};
}

}  // namespace

bool AnsiSequence::is_sgr() const {
    if (scan != AnsiScan::Sequence || kind != AnsiKind::Csi || final_byte != 'm') return false;
    // An empty parameter list passes this loop, so "\x1b[m" counts as SGR.
    for (const char c : parameters)
        if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return false;
    return true;
}

AnsiSequence scan_ansi_sequence(std::string_view text) {
    assert(!text.empty() && text[0] == ESC);
    if (text.size() == 1) return {AnsiScan::Incomplete, AnsiKind::Escape, 1, {}, 0};
    const unsigned char second = byte_at(text, 1);
    if (second == '[') return scan_csi(text);
    if (second == ']') return scan_osc(text);
    if (in(second, 0x40, 0x5F)) return {AnsiScan::Sequence, AnsiKind::Escape, 2, {}, 0};
    return {AnsiScan::NotASequence, AnsiKind::Escape, 1, {}, 0};
}

}  // namespace platform::text
