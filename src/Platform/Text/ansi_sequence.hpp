#pragma once
// Recognising the ANSI escape sequences a program writes to a terminal: control sequences
// (CSI: cursor moves, erasing, colours), operating system commands (OSC: hyperlinks, titles)
// and the two-character escapes. Every filter and measure of styled text reads them here.
#include <cstddef>
#include <string_view>

namespace platform::text {

inline constexpr char ESC = '\x1b';

enum class AnsiKind {
    /// ESC and one byte 0x40-0x5F other than "[" and "]" (or ESC "]" whose command a line feed
    /// breaks, as a command never spans lines).
    Escape,
    /// ESC "[" parameters (0x30-0x3F)* intermediates (0x20-0x2F)* and one final byte (0x40-0x7E).
    Csi,
    /// ESC "]" text ending at BEL or ESC "\" before any line feed.
    Osc,
};

enum class AnsiScan {
    /// A whole sequence of `kind`, `length` bytes long.
    Sequence,
    /// The text ends inside a sequence of `kind`; more text may complete it.
    Incomplete,
    /// The ESC starts no sequence (ESC and a byte outside 0x40-0x5F, or a CSI with a byte outside
    /// every class); it is text.
    NotASequence,
};

struct AnsiSequence {
    AnsiScan scan;
    AnsiKind kind;
    /// The bytes of the whole sequence (Sequence), of what was seen (Incomplete), or 1.
    std::size_t length;
    /// For a CSI: its parameter and intermediate bytes, and its final byte.
    std::string_view parameters;
    char final_byte;

    bool is_sequence() const { return scan == AnsiScan::Sequence; }
    /// Select Graphic Rendition: a CSI whose parameters are digits, ";" and ":" alone and whose
    /// final byte is "m" (a colour or a style).
    bool is_sgr() const;
};

/// Reads the sequence that starts `text`, whose first byte must be ESC.
AnsiSequence scan_ansi_sequence(std::string_view text);

}  // namespace platform::text
