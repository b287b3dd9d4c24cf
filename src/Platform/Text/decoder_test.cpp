/*
 * Checks the strict decoder and the replacing decoder against byte strings in every encoding. In
 * the strict table each case expects either the exact UTF-8 text or a DecodeError. That error's
 * encoding, byte offset, offending bytes, line and column must all match the case. A second test
 * pins the wording of the error message. A third checks that decode_replacing writes one U+FFFD
 * for each ill-formed sequence and carries on after it.
 */
#include "Platform/Text/decoder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::text {
namespace {

using namespace std::string_literals;

// The error a case expects. `offset` is the position of the first offending byte in the whole
// input, and `bytes` are the bytes that make up the bad sequence. `line` and `column` count from
// 1, and columns count code points rather than bytes.
struct Expected {
    std::size_t offset;
    std::string bytes;
    std::size_t line;
    std::size_t column;
};

// `start` is passed to decode as where decoding begins. Offsets in `error` still count from the
// first byte of `bytes`, as the last case shows: with a start of 2 the error offset is 4, while
// the skipped mark adds no column.
struct DecodeCase {
    Encoding encoding;
    std::string bytes;
    std::size_t start;
    std::optional<std::string> text;  // nothing: a DecodeError as in `error`
    Expected error;
    // Streamed into every expectation so that a failing row names itself.
    const char* why;
};

TEST(Decoder, StrictDecodingTable) {
    using E = Encoding;
    const std::vector<DecodeCase> cases = {
        {E::Ascii, "abc\n", 0, "abc\n", {}, "ASCII"},
        {E::Ascii, "ab\x80", 0, {}, {2, "\x80", 1, 3}, "ASCII stops at 80"},
        {E::Utf8, "a\nb\xC3\xA9", 0, "a\nb\xC3\xA9", {}, "UTF-8 as it is"},
        {E::Utf8, "line\n\xC5\xBC\xC3\xB3\xB3x", 0, {}, {9, "\xB3", 2, 3}, "line and column in code points"},
        {E::Utf8, "ab\xE2\x82", 0, {}, {2, "\xE2\x82", 1, 3}, "truncated at the end"},
        {E::Utf8, "\xED\xA0\x80", 0, {}, {0, "\xED", 1, 1}, "encoded surrogate"},
        {E::Utf8, "\xF4\x90\x80\x80", 0, {}, {0, "\xF4", 1, 1}, "beyond U+10FFFF"},
        {E::Utf8, "\xC0\xAF", 0, {}, {0, "\xC0", 1, 1}, "overlong slash"},
        {E::Utf8, "\xEF\xBB\xBF\x61", 0, "\xEF\xBB\xBF\x61", {}, "plain UTF-8 keeps a byte order mark"},
        {E::Utf8Sig, "\xEF\xBB\xBF\x61", 0, "a", {}, "UTF-8 with signature skips it"},
        {E::Utf8Sig, "a", 0, "a", {}, "and does without one"},
        {E::Utf16Le, "A\0B\0"s, 0, "AB", {}, "UTF-16-LE"},
        {E::Utf16Le, "\x3D\xD8\x00\xDE"s, 0, "\xF0\x9F\x98\x80", {}, "surrogate pair"},
        {E::Utf16Le, "A\0B"s, 0, {}, {2, "B", 1, 2}, "half a code unit at the end"},
        {E::Utf16Le, "\x00\xDC"s, 0, {}, {0, "\x00\xDC"s, 1, 1}, "lone low surrogate"},
        {E::Utf16Le, "\x3D\xD8\x41\0"s, 0, {}, {0, "\x3D\xD8", 1, 1}, "high surrogate without low"},
        {E::Utf16Le, "A\0\x3D\xD8"s, 0, {}, {2, "\x3D\xD8", 1, 2}, "high surrogate at the end"},
        {E::Utf16Le, "a\0\n\0b\0\x00\xDC"s, 0, {}, {6, "\x00\xDC"s, 2, 2}, "lines count in UTF-16 too"},
        {E::Cp1250, "a\rb\r\rc\x81", 0, {}, {6, "\x81", 4, 2}, "a lone CR ends a line"},
        {E::Cp1250, "a\r\nb\r\n\x81", 0, {}, {6, "\x81", 3, 1}, "CR LF is one line break"},
        {E::Utf8, "a\n\rb\xFF", 0, {}, {4, "\xFF", 3, 2}, "LF CR is two"},
        {E::Utf16Be, "\0A\0B"s, 0, "AB", {}, "UTF-16-BE"},
        {E::Utf16, "\xFF\xFE\x41\0"s, 0, "A", {}, "UTF-16 with little-endian mark"},
        {E::Utf16, "\xFE\xFF\0A"s, 0, "A", {}, "UTF-16 with big-endian mark"},
        {E::Utf16, "A\0"s, 0, "A", {}, "UTF-16 without mark is little-endian"},
        {E::Utf32Le, "A\0\0\0"s, 0, "A", {}, "UTF-32-LE"},
        {E::Utf32Le, "\x00\x00\x11\x00"s, 0, {}, {0, "\x00\x00\x11\x00"s, 1, 1}, "U+110000"},
        {E::Utf32Le, "\x00\xD8\x00\x00"s, 0, {}, {0, "\x00\xD8\x00\x00"s, 1, 1}, "surrogate code point"},
        {E::Utf32Le, "A\0\0"s, 0, {}, {0, "A\0\0"s, 1, 1}, "incomplete code unit"},
        {E::Utf32Be, "\0\0\0A"s, 0, "A", {}, "UTF-32-BE"},
        {E::Utf32, "\0\0\xFE\xFF\0\0\0A"s, 0, "A", {}, "UTF-32 with big-endian mark"},
        {E::Utf32, "\xFF\xFE\0\0\x41\0\0\0"s, 0, "A", {}, "UTF-32 with little-endian mark"},
        {E::Latin1, "\xE9\xFF", 0, "\xC3\xA9\xC3\xBF", {}, "latin-1 maps every byte"},
        {E::Cp1250, "\xB3\xB9\xEA\xA3", 0, "\xC5\x82\xC4\x85\xC4\x99\xC5\x81", {}, "Polish letters"},
        {E::Cp1250, "ab\x81", 0, {}, {2, "\x81", 1, 3}, "81 is undefined in cp1250"},
        {E::Cp1250, "\x98", 0, {}, {0, "\x98", 1, 1}, "98 is undefined in cp1250"},
        {E::Cp1252, "\x80\x9F", 0, "\xE2\x82\xAC\xC5\xB8", {}, "cp1252"},
        {E::Cp1252, "\x8D", 0, {}, {0, "\x8D", 1, 1}, "8D is undefined in cp1252"},
        {E::Utf16Le, "\xFF\xFE\x41\0\x00\xDC"s, 2, {}, {4, "\x00\xDC"s, 1, 2}, "offsets count the skipped mark"},
    };
    for (const DecodeCase& c : cases) {
        if (c.text) {
            // An expected text must match byte for byte.
            EXPECT_EQ(decode(c.encoding, c.bytes, c.start), *c.text) << c.why;
            continue;
        }
        // If decode returns instead of throwing, the case is reported with the text it produced
        // and the loop goes on to the next case.
        try {
            const std::string text = decode(c.encoding, c.bytes, c.start);
            ADD_FAILURE() << c.why << ": decoded to " << text;
        } catch (const DecodeError& e) {
            EXPECT_EQ(e.encoding(), c.encoding) << c.why;
            EXPECT_EQ(e.offset(), c.error.offset) << c.why;
            EXPECT_EQ(e.bytes(), c.error.bytes) << c.why;
            EXPECT_EQ(e.line(), c.error.line) << c.why;
            EXPECT_EQ(e.column(), c.error.column) << c.why;
        }
    }
}

// The message reads "cannot decode byte(s) 0x.. at offset N (line L, column C) as NAME: reason",
// with "bytes" when the sequence has more than one byte. NAME is the canonical encoding name, and
// the UTF-8 reasons are the texts of utf8_problem_text.
TEST(Decoder, MessageNamesBytesPlaceEncodingAndReason) {
    // Returns "no error" when nothing is thrown, so a missing error fails the comparison rather
    // than passing silently.
    const auto message = [](Encoding encoding, const std::string& bytes) {
        try {
            decode(encoding, bytes);
        } catch (const DecodeError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(Encoding::Utf8, "ab\ncd\xB3"),
              "cannot decode byte 0xB3 at offset 5 (line 2, column 3) as utf-8: invalid start byte");
    EXPECT_EQ(message(Encoding::Utf8, "\xE2\x82"),
              "cannot decode bytes 0xE2 0x82 at offset 0 (line 1, column 1) as utf-8: unexpected end of data");
    EXPECT_EQ(message(Encoding::Cp1250, "\x90"),
              "cannot decode byte 0x90 at offset 0 (line 1, column 1) as cp1250: byte undefined in this code page");
}

TEST(Decoder, ReplacingPutsOneReplacementCharacterPerIllFormedSequence) {
    const std::string fffd = "\xEF\xBF\xBD";
    // E2 82 followed by 62 is cut short, so it becomes a single U+FFFD and "b" survives. FF is an
    // invalid start byte and becomes a U+FFFD of its own.
    EXPECT_EQ(decode_replacing(Encoding::Utf8, "a\xE2\x82\x62\xFF"), "a" + fffd + "b" + fffd);
    // F0 needs a second byte of 90 or above, so F0 alone is one bad sequence. Each following 80 is
    // then an invalid start byte, which gives three U+FFFD in all.
    EXPECT_EQ(decode_replacing(Encoding::Utf8, "\xF0\x80\x80"), fffd + fffd + fffd);
    EXPECT_EQ(decode_replacing(Encoding::Utf16Le, "\x00\xDC\x41\0"s), fffd + "A");
    EXPECT_EQ(decode_replacing(Encoding::Utf16Le, "A\0B"s), "A" + fffd);
    EXPECT_EQ(decode_replacing(Encoding::Utf32Be, "\0\x11\0\0\0\0\0A"s), fffd + "A");
    EXPECT_EQ(decode_replacing(Encoding::Cp1250, "\x81\x61"), fffd + "a");
    // In ASCII each byte above 7F is replaced on its own, so the two bytes of é give two U+FFFD.
    EXPECT_EQ(decode_replacing(Encoding::Ascii, "\xC3\xA9"), fffd + fffd);
}

}  // namespace
}  // namespace platform::text
