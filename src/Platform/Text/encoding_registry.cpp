/*
 * Maps each encoding to its canonical name, and finds an encoding from any spelling of its name.
 * lookup_encoding reduces a name to normal form and binary-searches a table of aliases kept in
 * that form. A static_assert checks at compile time that the table is sorted. Canonical names are
 * found through the same table once normalised, for example "utf-8-sig" becomes "utf_8_sig".
 */
#include <algorithm>
#include <array>
#include <string>

#include "Platform/Text/encoding.hpp"

namespace platform::text {

namespace {

// all_encodings returns this array, so its order must stay that of the enumeration.
constexpr std::array ALL = {Encoding::Ascii,   Encoding::Utf8,    Encoding::Utf8Sig, Encoding::Utf16,
                            Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Utf32,   Encoding::Utf32Le,
                            Encoding::Utf32Be, Encoding::Latin1,  Encoding::Cp1250,  Encoding::Cp1252};

// Every name must already be lower case with single underscores, or no normalised key can equal
// it. "ansi_x3.4_1968" keeps its dot because only blanks, hyphens and underscores count as
// separators.
struct Alias {
    std::string_view name;  // in the normal form of `normal_form`
    Encoding encoding;
};

// Sorted by name for binary search (checked by the registry's test through lookup of every entry).
constexpr Alias ALIASES[] = {
    {"1250", Encoding::Cp1250},
    {"1252", Encoding::Cp1252},
    {"646", Encoding::Ascii},
    {"8859", Encoding::Latin1},
    {"ansi_x3.4_1968", Encoding::Ascii},
    {"ascii", Encoding::Ascii},
    {"cp1250", Encoding::Cp1250},
    {"cp1252", Encoding::Cp1252},
    {"cp367", Encoding::Ascii},
    {"cp65001", Encoding::Utf8},
    {"cp819", Encoding::Latin1},
    {"iso646_us", Encoding::Ascii},
    {"iso8859_1", Encoding::Latin1},
    {"iso_8859_1", Encoding::Latin1},
    {"l1", Encoding::Latin1},
    {"latin", Encoding::Latin1},
    {"latin1", Encoding::Latin1},
    {"latin_1", Encoding::Latin1},
    {"u16", Encoding::Utf16},
    {"u32", Encoding::Utf32},
    {"u8", Encoding::Utf8},
    {"us", Encoding::Ascii},
    {"us_ascii", Encoding::Ascii},
    {"utf", Encoding::Utf8},
    {"utf16", Encoding::Utf16},
    {"utf16be", Encoding::Utf16Be},
    {"utf16le", Encoding::Utf16Le},
    {"utf32", Encoding::Utf32},
    {"utf32be", Encoding::Utf32Be},
    {"utf32le", Encoding::Utf32Le},
    {"utf8", Encoding::Utf8},
    {"utf8_sig", Encoding::Utf8Sig},
    {"utf_16", Encoding::Utf16},
    {"utf_16_be", Encoding::Utf16Be},
    {"utf_16_le", Encoding::Utf16Le},
    {"utf_16be", Encoding::Utf16Be},
    {"utf_16le", Encoding::Utf16Le},
    {"utf_32", Encoding::Utf32},
    {"utf_32_be", Encoding::Utf32Be},
    {"utf_32_le", Encoding::Utf32Le},
    {"utf_32be", Encoding::Utf32Be},
    {"utf_32le", Encoding::Utf32Le},
    {"utf_8", Encoding::Utf8},
    {"utf_8_sig", Encoding::Utf8Sig},
    {"windows1250", Encoding::Cp1250},
    {"windows1252", Encoding::Cp1252},
    {"windows_1250", Encoding::Cp1250},
    {"windows_1252", Encoding::Cp1252},
};

// The comparison is strict, so a duplicate name fails the check just as an unsorted pair does.
constexpr bool aliases_sorted() {
    for (std::size_t i = 1; i < std::size(ALIASES); ++i) {
        if (!(ALIASES[i - 1].name < ALIASES[i].name)) return false;
    }
    return true;
}
static_assert(aliases_sorted(), "ALIASES must be sorted by name");

bool is_separator(char c) { return c == ' ' || c == '-' || c == '_'; }

// Lower case, every run of blanks, hyphens and underscores one underscore, none at either end.
std::string normal_form(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    // A separator is written only just before the next character that is kept. A run at the start
    // finds `out` empty and is dropped, and a run at the end is never written, so "  utf--8 "
    // becomes "utf_8".
    bool pending_separator = false;
    for (const char c : name) {
        if (is_separator(c)) {
            pending_separator = !out.empty();
            continue;
        }
        if (pending_separator) out += '_';
        pending_separator = false;
        // Only ASCII capitals are lowered; every other byte passes through unchanged.
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

}  // namespace

std::string_view encoding_name(Encoding encoding) {
    switch (encoding) {
        case Encoding::Ascii: return "ascii";
        case Encoding::Utf8: return "utf-8";
        case Encoding::Utf8Sig: return "utf-8-sig";
        case Encoding::Utf16: return "utf-16";
        case Encoding::Utf16Le: return "utf-16-le";
        case Encoding::Utf16Be: return "utf-16-be";
        case Encoding::Utf32: return "utf-32";
        case Encoding::Utf32Le: return "utf-32-le";
        case Encoding::Utf32Be: return "utf-32-be";
        case Encoding::Latin1: return "latin-1";
        case Encoding::Cp1250: return "cp1250";
        case Encoding::Cp1252: return "cp1252";
    }
    // Reached only for a value outside the enumerators, such as one made by a cast.
    return "unknown";
}

std::span<const Encoding> all_encodings() { return ALL; }

std::optional<Encoding> lookup_encoding(std::string_view name) {
    const std::string key = normal_form(name);
    // The comparator compares the table's string_view with the key string, so no Alias needs to be
    // built for the search.
    const auto* it = std::lower_bound(std::begin(ALIASES), std::end(ALIASES), key,
                                      [](const Alias& alias, const std::string& k) { return alias.name < k; });
    // lower_bound yields the first name not less than the key, which may merely share a prefix.
    // For example, "utf_1" lands on "utf_16", so equality must be checked too. An empty key lands
    // on "1250" and finds nothing.
    if (it == std::end(ALIASES) || it->name != key) return std::nullopt;
    return it->encoding;
}

}  // namespace platform::text
