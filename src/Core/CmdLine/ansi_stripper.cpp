/*
 * Strips ANSI sequences from text that arrives in pieces. Each call first joins any tail held back
 * by the previous call, then copies the text between escapes and drops or keeps each recognised
 * sequence. A sequence still unfinished at the end of the text is stored in `held_` for the next
 * call.
 */
#include "Core/CmdLine/ansi_stripper.hpp"

#include "Platform/Text/ansi_sequence.hpp"

namespace core::cmdline {

std::string AnsiStripper::feed(std::string_view piece) {
    std::string joined;
    std::string_view text = piece;
    if (!held_.empty()) {
        joined = std::move(held_) + std::string(piece);
        held_.clear();
        text = joined;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    std::size_t esc = 0;
    while ((esc = text.find(platform::text::ESC, i)) != std::string_view::npos) {
        out.append(text, i, esc - i);
        const platform::text::AnsiSequence sequence = platform::text::scan_ansi_sequence(text.substr(esc));
        // An incomplete sequence ends this call, and nothing after it is emitted yet. E.g. the
        // pieces "a\x1b[3" then "1mb" give "a", then "b" once the joined "\x1b[31mb" loses its
        // SGR.
        if (sequence.scan == platform::text::AnsiScan::Incomplete) {
            held_ = text.substr(esc);  // the next piece may complete it
            return out;
        }
        if (sequence.scan == platform::text::AnsiScan::NotASequence) {
            out += platform::text::ESC;
            i = esc + 1;
            continue;
        }
        // Removing styles keeps cursor moves, erasing and hyperlinks: they are no style.
        if (styles_only_ && !sequence.is_sgr()) out.append(text, esc, sequence.length);
        i = esc + sequence.length;
    }
    out.append(text, i, std::string_view::npos);
    return out;
}

}  // namespace core::cmdline
