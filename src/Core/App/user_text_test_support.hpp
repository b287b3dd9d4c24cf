/*
 * Holds one table of decoding cases. Each case gives a file name, its bytes, an optional named
 * encoding and a system encoding, and expects either a UTF-8 text or an error chain. The groups
 * cover byte order marks and zero-byte patterns, the guess made when no encoding is named, named
 * encodings, XML declarations, and line ends. Where `oracle` is set, iconv decodes `bytes` after
 * `skip` bytes, so the expected text is confirmed apart from the decoder under test.
 */
#pragma once
// For tests: the decoding of user files, as one table shared by the decoding test and the test
// that checks the expected texts against the C library's iconv.
#include <optional>
#include <string>
#include <vector>

namespace core::app::testing {

using namespace std::string_literals;

// Rows are brace-initialised by position, so this field order is the column order of every row in
// decoding_cases. In every row, exactly one of `text` and `chain` is filled and the other is left
// `{}`.
struct DecodingCase {
    const char* why;
    // Its suffix, compared in lower case, can change the guess: .json tries UTF-8 first, .xml
    // reads the declaration, .yml has no default, and a name such as ".json" has no suffix at all.
    std::string filename;
    std::string bytes;
    // Unset means no encoding is named. Marks, zero-byte patterns, the suffix and the system
    // encoding then decide, and every failure is wrapped in WHILE_UNKNOWN.
    std::optional<std::string> encoding;
    // The system's encoding the case runs under. The cp1250 heuristic applies when this is cp1250
    // in any letter case, as the "CP1250" row shows.
    std::string system_encoding;
    /// The text, or the messages of the error chain, outermost first.
    std::optional<std::string> text;
    std::vector<std::string> chain;
    /// The iconv name that decodes `bytes` (after `skip` bytes) to `text` before line ends are
    /// normalised; empty when the case is not one iconv can check.
    std::string oracle = "";
    // The number of mark bytes to drop before iconv sees the input: 2 for a UTF-16 mark, 4 for
    // UTF-32 and 3 for UTF-8, as in the rows that set it.
    std::size_t skip = 0;
};

// Polish: "zażółć gęślą jaźń" in cp1250 and in UTF-8.
inline const std::string POLISH_CP1250 = "za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1";
// The same words as POLISH_CP1250, so a row that reads the cp1250 bytes expects this string as its
// text.
inline const std::string POLISH_UTF8 =
    "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84";

// The outermost message whenever guessing fails; the next message names the system encoding that
// was tried, and the decoder's own message comes last.
inline const std::string WHILE_UNKNOWN = "while decoding with unknown encoding";

// Returns a new vector on each call. Rows may leave out trailing fields, and then `oracle` stays
// "" and `skip` stays 0, so those rows get no iconv check. Line-end rows show the order of the
// scan: in "acb\n\r\r\n", LF CR is not a line end and stays, and only the CR LF after it becomes
// LF, giving "acb\n\r\n". A fault after a mark, or an XML parser error, stands alone in its chain,
// while a named encoding adds "while decoding with ... encoding" above the decoder's message.
inline std::vector<DecodingCase> decoding_cases() {
    // clang-format off
    return {
        // Byte order marks and zero-byte patterns.
        {"empty file: ASCII", "a.txt", "", {}, "cp1250", "", {}},
        {"UTF-16-LE mark removed", "a.txt", "\xFF\xFE\x41\0"s, {}, "cp1250", "A", {}, "UTF-16LE", 2},
        {"UTF-16-LE pattern, nothing removed", "a.txt", "A\0B\0"s, {}, "cp1250", "AB", {}, "UTF-16LE"},
        {"a line feed first is no pattern: ASCII with NULs", "a.txt", "\n\0A\0"s, {}, "cp1250", "\n\0A\0"s, {},
         "ASCII"},
        {"UTF-16-BE mark", "a.txt", "\xFE\xFF\0\xF3"s, {}, "cp1250", "\xC3\xB3", {}, "UTF-16BE", 2},
        {"UTF-16-BE pattern", "a.txt", "\0a\x01\x42"s, {}, "cp1250", "a\xC5\x82", {}, "UTF-16BE"},
        {"UTF-32-LE mark wins over UTF-16-LE", "a.txt", "\xFF\xFE\0\0\x41\0\0\0"s, {}, "cp1250", "A", {},
         "UTF-32LE", 4},
        {"UTF-32-BE mark", "a.txt", "\0\0\xFE\xFF\0\0\0A"s, {}, "cp1250", "A", {}, "UTF-32BE", 4},
        {"UTF-32-BE pattern", "a.txt", "\0\0\0A"s, {}, "cp1250", "A", {}, "UTF-32BE"},
        {"UTF-32-LE pattern", "a.txt", "A\0\0\0"s, {}, "cp1250", "A", {}, "UTF-32LE"},
        {"UTF-8 mark removed", "a.txt", "\xEF\xBB\xBF\x61\xC5\x82", {}, "cp1250", "a\xC5\x82", {}, "UTF-8", 3},
        {"UTF-16 with CR LF", "a.txt", "\xFF\xFE\x61\0\r\0\n\0\x62\0"s, {}, "cp1250", "a\nb", {}},
        {"bad bytes after a mark: the decoder's error alone", "a.txt", "\xFF\xFE\x61\0\x00\xDC"s, {}, "cp1250", {},
         {"cannot decode bytes 0x00 0xDC at offset 4 (line 1, column 2) as utf-16-le: "
          "low surrogate without a high surrogate before it"}},
        {"bad UTF-8 after a mark", "a.yaml", "\xEF\xBB\xBFok\xC0", {}, "utf-8", {},
         {"cannot decode byte 0xC0 at offset 5 (line 1, column 3) as utf-8: invalid start byte"}},

        // Unknown encoding: suffixes, the cp1250 heuristic, the system encoding.
        {"only non-ASCII byte B3, cp1250 system", "a.yaml", "a: \xB3\n", {}, "cp1250", "a: \xC5\x82\n", {}, "CP1250"},
        {"only non-ASCII byte B3, UTF-8 system", "a.yaml", "a: \xB3\n", {}, "utf-8", {},
         {WHILE_UNKNOWN, "while decoding with system default encoding utf-8",
          "cannot decode byte 0xB3 at offset 3 (line 1, column 4) as utf-8: invalid start byte"}},
        {"D3 9C without a data suffix: Polish in cp1250", "a.txt", "\xD3\x9C", {}, "cp1250", "\xC3\x93\xC5\x9B", {},
         "CP1250"},
        {"D3 9C in .json: UTF-8 first", "a.json", "\xD3\x9C", {}, "cp1250", "\xD3\x9C", {}, "UTF-8"},
        {"suffix compared in lower case", "A.JSON", "\xD3\x9C", {}, "cp1250", "\xD3\x9C", {}, "UTF-8"},
        {".yml has no default", "a.yml", "\xD3\x9C", {}, "cp1250", "\xC3\x93\xC5\x9B", {}, "CP1250"},
        {"a name that only begins with a dot has no suffix", ".json", "\xD3\x9C", {}, "cp1250", "\xC3\x93\xC5\x9B",
         {}, "CP1250"},
        {"D3 9C on a UTF-8 system", "a.txt", "\xD3\x9C", {}, "utf-8", "\xD3\x9C", {}, "UTF-8"},
        {"UTF-8 whose cp1250 reading is not all Polish", "a.txt", "\xC5\x82", {}, "cp1250", "\xC5\x82", {}, "UTF-8"},
        {"Polish sentence in cp1250", "a.txt", POLISH_CP1250, {}, "cp1250", POLISH_UTF8, {}, "CP1250"},
        {"Polish sentence in UTF-8 on a cp1250 system", "a.txt", POLISH_UTF8, {}, "cp1250", POLISH_UTF8, {}, "UTF-8"},
        {"Polish sentence in cp1250 in a .yaml file", "a.yaml", POLISH_CP1250, {}, "cp1250", POLISH_UTF8, {},
         "CP1250"},
        {"neither UTF-8 nor cp1250", "a.txt", "a\n\x81", {}, "cp1250", {},
         {WHILE_UNKNOWN, "while decoding with system default encoding cp1250",
          "cannot decode byte 0x81 at offset 2 (line 2, column 1) as cp1250: byte undefined in this code page"}},
        {"the heuristic is for exactly cp1250", "a.txt", "\xB3", {}, "CP1250", "\xC5\x82", {}, "CP1250"},
        {"unknown system encoding", "a.txt", "\xB3", {}, "koi8-r", {},
         {WHILE_UNKNOWN, "while decoding with system default encoding koi8-r", "unknown encoding: 'koi8-r'"}},
        {"cp1252 system", "a.txt", "\x80", {}, "cp1252", "\xE2\x82\xAC", {}, "CP1252"},

        // Named encodings, with and without a mark.
        {"UTF-8 BOM without a mark", "a.txt", "abc", "UTF-8 BOM", "cp1250", {},
         {"while decoding with UTF-8 BOM encoding", "missing expected BOM required by encoding 'UTF-8 BOM'"}},
        {"utf-8-bom with a mark", "a.txt", "\xEF\xBB\xBF\x61\x62\x63", "utf-8-bom", "cp1250", "abc", {}},
        {"utf-8 keeps a mark as U+FEFF", "a.txt", "\xEF\xBB\xBF\x61", "utf-8", "cp1250", "\xEF\xBB\xBF\x61", {}},
        {"unknown name", "a.txt", "abc", "nope", "cp1250", {},
         {"while decoding with nope encoding", "unknown encoding: 'nope'"}},
        {"utf8bom is not fixed", "a.txt", "abc", "utf8bom", "cp1250", {},
         {"while decoding with utf8bom encoding", "unknown encoding: 'utf8bom'"}},
        {"utf-16 with a UTF-8 mark reads UTF-8", "a.txt", "\xEF\xBB\xBF\x61", "utf-16", "cp1250", "a", {}},
        {"utf-16 without a mark is little-endian", "a.txt", "a\0"s, "UTF16", "cp1250", "a", {}, "UTF-16LE"},
        {"utf-32 with a big-endian mark", "a.txt", "\0\0\xFE\xFF\0\0\0a"s, "utf_32", "cp1250", "a", {}},
        {"windows-1250 named", "a.txt", "\xB3", "windows-1250", "utf-8", "\xC5\x82", {}, "CP1250"},
        {"a name overrides a mark", "a.txt", "\xFF\xFE\x41\0"s, "latin-1", "cp1250", "\xC3\xBF\xC3\xBE\x41\0"s, {},
         "ISO-8859-1"},
        {"bad byte in a named encoding", "a.txt", "a\x98", "cp1250", "utf-8", {},
         {"while decoding with cp1250 encoding",
          "cannot decode byte 0x98 at offset 1 (line 1, column 2) as cp1250: byte undefined in this code page"}},
        {"ASCII named, byte above 7F", "a.txt", "\xE9", "us-ascii", "cp1250", {},
         {"while decoding with us-ascii encoding",
          "cannot decode byte 0xE9 at offset 0 (line 1, column 1) as ascii: byte outside the ASCII range (00-7F)"}},

        // XML declarations.
        {"XML declaring windows-1250, UTF-8 system", "a.xml",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xB3</a>", {}, "utf-8",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xC5\x82</a>", {}, "CP1250"},
        {"XML suffix in capitals", "A.XML", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xB3</a>", {},
         "utf-8", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xC5\x82</a>", {}, "CP1250"},
        {"XML without declaration falls through", "a.xml", "<a>\xC5\x82</a>", {}, "cp1250", "<a>\xC5\x82</a>", {},
         "UTF-8"},
        {"XML declaring an unknown encoding", "a.xml", "<?xml version=\"1.0\" encoding=\"nope\"?><a/>", {}, "utf-8",
         {}, {"while decoding with encoding nope from XML header", "unknown encoding: 'nope'"}},
        {"XML the parser rejects: its error alone", "a.xml", "<a>\n<b></a>", {}, "utf-8", {},
         {"XML error at line 2, column 6: mismatched tag"}},
        {"XML read whole: a fault after the declaration", "a.xml",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<a>\xB3</b>", {}, "utf-8", {},
         {"XML error at line 2, column 7: mismatched tag"}},
        {"XML declaring UTF-16 in single bytes", "a.xml", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", {},
         "utf-8", {}, {"XML error at line 1, column 31: encoding specified in XML declaration is incorrect"}},
        {"a declaration elsewhere than .xml is text", "a.txt", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\xB3",
         {}, "utf-8", {},
         {WHILE_UNKNOWN, "while decoding with system default encoding utf-8",
          "cannot decode byte 0xB3 at offset 45 (line 1, column 46) as utf-8: invalid start byte"}},

        // Line ends.
        {"CR LF becomes LF", "a.txt", "a\r\nb\r\n", {}, "utf-8", "a\nb\n", {}},
        {"CR alone becomes LF", "a.txt", "a\rb\r", {}, "utf-8", "a\nb\n", {}},
        {"LF stays", "a.txt", "a\nb\n", {}, "utf-8", "a\nb\n", {}},
        {"LF CR pairs are no line end", "a.txt", "a\n\rb\n\r", {}, "utf-8", "a\n\rb\n\r", {}},
        {"LF CR is no line end, so only the CR LF after it is replaced", "a.txt", "acb\n\r\r\n", {}, "utf-8",
         "acb\n\r\n", {}},
        {"CR LF and LF mixed", "a.txt", "a\r\nb\n", {}, "utf-8", {},
         {"Unambiguous newlines: Unix (LF) and Windows (CR-LF)"}},
        {"all three mixed", "a.txt", "a\rb\nc\r\n", {}, "utf-8", {},
         {"Unambiguous newlines: Mac (CR), Unix (LF) and Windows (CR-LF)"}},
        {"CR LF in cp1250 text", "a.txt", "\xB3\r\n\xB9\r\n", {}, "cp1250", "\xC5\x82\n\xC4\x85\n", {}},
    };
    // clang-format on
}

}  // namespace core::app::testing
