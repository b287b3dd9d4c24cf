/*
 * Quotes text the way Python's repr quotes a string, for error messages and debug forms.
 */
#include "Core/FileTools/path_text.hpp"

#include <fmt/format.h>

namespace core::filetools {

std::string quote_repr(std::string_view text) {
    const bool has_single = text.find('\'') != std::string_view::npos;
    const bool has_double = text.find('"') != std::string_view::npos;
    // Double quotes are used only when the text holds a single quote and no double quote, so it's
    // becomes "it's"; text holding both kinds uses single quotes and escapes them.
    const char quote = (has_single && !has_double) ? '"' : '\'';
    std::string out(1, quote);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == quote) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            // Other control bytes and DEL become \x and two hex digits; bytes from 0x80 up pass
            // unchanged, so UTF-8 stays readable.
            out += fmt::format("\\x{:02x}", u);
        } else {
            out += c;
        }
    }
    out += quote;
    return out;
}

}  // namespace core::filetools
