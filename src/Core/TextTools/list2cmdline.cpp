/*
 * Builds one command-line string from a list of items, passing each item's text to append_item,
 * which writes the separating space, any quotes and the escaped characters straight into the
 * output.
 */
#include "Core/TextTools/list2cmdline.hpp"

#include <cstddef>

namespace core::texttools {

namespace {

void append_item(std::string& out, std::string_view raw) {
    std::string arg;
    arg.reserve(raw.size());
    for (char c : raw) {
        if (c == '\n')
            arg += "\\n";
        else
            arg += c;
    }
    if (!out.empty()) out += ' ';
    const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    if (quote) out += '"';
    // backslashes counts a run not yet written; what follows decides its form: doubled before a
    // quote, kept before any other character, kept at the end and doubled once more before a
    // closing quote.
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            out.append(backslashes * 2, '\\');
            backslashes = 0;
            out += "\\\"";
        } else {
            out.append(backslashes, '\\');
            backslashes = 0;
            out += c;
        }
    }
    out.append(backslashes, '\\');
    if (quote) {
        // Doubled so that the closing quote is not taken as an escaped one.
        out.append(backslashes, '\\');
        out += '"';
    }
}

}  // namespace

std::string list2cmdline(const platform::List& items) {
    std::string out;
    for (const auto& item : items) append_item(out, item.str());
    return out;
}

std::string list2cmdline(std::span<const std::string> items) {
    std::string out;
    for (const auto& item : items) append_item(out, item);
    return out;
}

}  // namespace core::texttools
