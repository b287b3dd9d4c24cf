/*
 * Decodes the bytes of a user's file into UTF-8 and turns its line ends into LF. decode_contents
 * tries, in order, a named encoding, a byte order mark or zero-byte pattern, an XML declaration
 * for .xml files, and finally guessing. Guessing takes ASCII, then UTF-8 for some suffixes, then
 * prefers cp1250 on cp1250 systems when its reading shows only Polish letters. Each stage runs
 * inside operation_context, so a failure surfaces as a chain of "while ..." UserErrors over the
 * decoder's own error.
 */
#include "Core/App/user_text_decoding.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "Core/App/newlines.hpp"
#include "Core/App/operation_context.hpp"
#include "Core/TextTools/bom.hpp"
#include "Platform/Os/path_text.hpp"
#include "Platform/Text/decoder.hpp"
#include "Platform/Text/encoding.hpp"
#include "Platform/Text/system_encoding.hpp"
#include "Platform/Text/utf8.hpp"
#include "Platform/Text/xml_declaration.hpp"
#include "Platform/Value/value.hpp"

namespace core::app {

namespace {

using platform::text::Encoding;

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// ą ć ę ł ń ó ś ź ż and their capitals.
constexpr std::array<char32_t, 18> POLISH_LETTERS = {0x0105, 0x0107, 0x0119, 0x0142, 0x0144, 0x00F3,
                                                     0x015B, 0x017A, 0x017C, 0x0104, 0x0106, 0x0118,
                                                     0x0141, 0x0143, 0x00D3, 0x015A, 0x0179, 0x017B};

// The platform decoder's DecodeError becomes a UserDecodeError carrying the same message, so the
// user sees it as a user error. start is the number of leading bytes to leave out.
std::string decode_strictly(Encoding encoding, std::string_view contents, std::size_t start = 0) {
    try {
        return platform::text::decode(encoding, contents, start);
    } catch (const platform::text::DecodeError& e) {
        throw UserDecodeError(e.what());
    }
}

// A trial decoding: nothing when it had to replace anything (or the text holds U+FFFD itself).
std::optional<std::string> trial_decode(Encoding encoding, std::string_view contents) {
    std::string text = platform::text::decode_replacing(encoding, contents);
    if (text.find(REPLACEMENT) != std::string::npos) return std::nullopt;
    return text;
}

bool only_polish_letters_beyond_ascii(std::string_view text) {
    bool ok = true;
    // Any code point from 0x80 up that is not in the list turns the answer false; ASCII characters
    // never do.
    platform::text::for_each_utf8_step(text, [&](const platform::text::Utf8Step& step, std::size_t) {
        if (step.code_point >= 0x80 &&
            std::find(POLISH_LETTERS.begin(), POLISH_LETTERS.end(), step.code_point) == POLISH_LETTERS.end()) {
            ok = false;
        }
        return ok;
    });
    return ok;
}

std::string lower_ascii(std::string text) {
    for (char& c : text) {
        // Only ASCII A to Z change, so bytes of multibyte characters pass through untouched.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The suffix in lower case: the last dot and what follows it, none for names like ".profile".
std::string lower_suffix(const std::filesystem::path& filename) {
    // For example, "Notes.Backup.XML" gives ".xml".
    return lower_ascii(platform::os::path_to_utf8(filename.filename().extension()));
}

bool has_utf8_default(const std::filesystem::path& filename) {
    const std::string suffix = lower_suffix(filename);
    return suffix == ".xml" || suffix == ".yaml" || suffix == ".json";
}

bool is_word_byte(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as word bytes, so a non-ASCII letter right before "bom" keeps the
    // name unchanged.
    return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || c == '_';
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool is_bom_encoding(Encoding encoding) {
    return encoding == Encoding::Utf8Sig || encoding == Encoding::Utf16 || encoding == Encoding::Utf32;
}

std::string decode_contents(const std::filesystem::path& filename, std::string_view contents,
                            const std::optional<std::string>& encoding,
                            const std::optional<std::string>& system_encoding) {
    // An empty encoding string is treated like none and falls through to detection.
    if (encoding && !encoding->empty()) {
        return operation_context(fmt::format("decoding with {} encoding", *encoding),
                                 [&] { return decode_with_named_encoding(contents, *encoding); });
    }
    // A byte order mark or zero-byte pattern takes precedence over both the XML declaration and
    // guessing.
    if (std::optional<std::string> text = decode_if_utf_encoding(contents)) return std::move(*text);
    // The declaration is read only for a .xml suffix in any letter case. An XML file without a
    // declaration goes on to guessing.
    if (lower_suffix(filename) == ".xml") {
        if (const std::optional<std::string> declared = read_xml_encoding(contents)) {
            return operation_context(fmt::format("decoding with encoding {} from XML header", *declared),
                                     [&] { return decode_with_named_encoding(contents, *declared); });
        }
    }
    return operation_context("decoding with unknown encoding", [&] {
        // When no system encoding is given, the platform's preferred encoding is used.
        return decode_with_unknown_encoding(filename, contents,
                                            system_encoding ? *system_encoding : platform::text::preferred_encoding());
    });
}

}  // namespace

std::string decode_user_input_file_contents(const std::filesystem::path& filename, std::string_view contents,
                                            const std::optional<std::string>& encoding,
                                            const std::optional<std::string>& system_encoding) {
    std::string text = decode_contents(filename, contents, encoding, system_encoding);
    // detect_newline throws UnambiguousNewlines on mixed kinds, so at most one kind reaches the
    // loop. A text with no line end, or with LF only, comes back untouched.
    const std::optional<std::string_view> newline = detect_newline(text);
    if (!newline || *newline == "\n") return text;
    std::string normal;
    normal.reserve(text.size());
    std::size_t from = 0;
    // Copies each stretch up to the next line end and then one LF. For "a\r\nb\r\n", "a" and "b"
    // each get an LF, giving "a\nb\n", and the final append adds the empty rest.
    for (std::size_t at = text.find(*newline); at != std::string::npos; at = text.find(*newline, from)) {
        normal.append(text, from, at - from);
        normal += '\n';
        from = at + newline->size();
    }
    normal.append(text, from);
    return normal;
}

std::string decode_with_named_encoding(std::string_view contents, std::string_view name) {
    // The name is fixed before lookup, so "utf-8-bom" finds the sig encoding, while the error
    // messages quote the name as given.
    const std::optional<Encoding> found = platform::text::lookup_encoding(fixed_bom_encoding_name(name));
    if (!found) throw UserLookupError("unknown encoding: " + platform::quote_text(name));
    Encoding encoding = *found;
    std::size_t start = 0;
    // utf-8-sig demands its own mark. This check runs before detection, so a file named utf-8-sig
    // that starts with some other mark is refused.
    if (encoding == Encoding::Utf8Sig && !contents.starts_with(UTF8_BOM)) {
        throw UserDecodeError("missing expected BOM required by encoding " + platform::quote_text(name));
    }
    // For the mark-bearing encodings, a detected mark overrides the named encoding and is skipped.
    // A detection with an empty mark, that is a zero-byte pattern, is ignored, and the named
    // encoding decodes from offset 0.
    if (is_bom_encoding(encoding)) {
        const auto detected = texttools::detect_encoding_and_bom(contents);
        if (detected && !detected->bom.empty()) {
            encoding = *platform::text::lookup_encoding(detected->encoding);
            start = detected->bom.size();
        }
    }
    return decode_strictly(encoding, contents, start);
}

std::string decode_with_unknown_encoding(const std::filesystem::path& filename, std::string_view contents,
                                         const std::string& system_encoding) {
    // Pure ASCII is returned as it is, so every later branch sees at least one byte from 0x80 up.
    if (is_ascii(contents)) return std::string(contents);
    std::optional<std::string> utf8 = trial_decode(Encoding::Utf8, contents);
    // For .xml, .yaml and .json, a clean UTF-8 reading wins even on a cp1250 system.
    if (utf8 && has_utf8_default(filename)) return std::move(*utf8);
    if (system_encoding == "cp1250") {
        if (std::optional<std::string> cp1250 = trial_decode(Encoding::Cp1250, contents)) {
            // When both readings succeed, cp1250 wins only if every non-ASCII character of its
            // reading is a Polish letter. When UTF-8 failed, any clean cp1250 reading wins.
            if (!utf8 || only_polish_letters_beyond_ascii(*cp1250)) return std::move(*cp1250);
        }
    }
    if (utf8) return std::move(*utf8);
    // No trial succeeded, so a strict decode with the system encoding produces the decoder's
    // error, located by offset, line and column.
    return operation_context(fmt::format("decoding with system default encoding {}", system_encoding),
                             [&] { return decode_with_named_encoding(contents, system_encoding); });
}

std::optional<std::string> decode_if_utf_encoding(std::string_view contents) {
    const auto detected = texttools::detect_encoding_and_bom(contents);
    if (!detected) return std::nullopt;
    // The mark's length is the start offset, so the mark never reaches the text. A zero-byte
    // pattern has an empty mark and decodes from offset 0.
    return decode_strictly(*platform::text::lookup_encoding(detected->encoding), contents, detected->bom.size());
}

std::optional<std::string> read_xml_encoding(std::string_view contents) {
    try {
        return platform::text::declared_xml_encoding(contents);
    } catch (const platform::text::XmlError& e) {
        throw UserDecodeError(e.what());
    }
}

// Trace for "utf-8-Bom  ": trimming gives end 9, the word at 6 reads "bom" once lowered, and the
// byte before it is '-', not a word byte, so the result is "utf-8-" followed by "sig".
std::string fixed_bom_encoding_name(std::string_view name) {
    std::size_t end = name.size();
    while (end > 0 && is_space(name[end - 1])) --end;
    // Names shorter than three characters after trimming, the empty name included, come back
    // unchanged, white space and all.
    if (end < 3) return std::string(name);
    const std::size_t word = end - 3;
    if (lower_ascii(std::string(name.substr(word, 3))) != "bom") return std::string(name);
    // A word byte just before the word, as in "utf8bom", means "bom" is not a whole word.
    if (word > 0 && is_word_byte(name[word - 1])) return std::string(name);
    return std::string(name.substr(0, word)) + "sig";
}

bool is_ascii(std::string_view contents) {
    return std::all_of(contents.begin(), contents.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace core::app
