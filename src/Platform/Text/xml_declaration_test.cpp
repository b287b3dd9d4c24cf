/*
 * Checks that declared_xml_encoding returns the encoding attribute as written. The cases cover
 * names expat knows, registry code pages, a name of UTF-8, an unknown name and UTF-16 text.
 * Rejected documents must give XmlError messages with the parser's line, 1-based column and
 * reason.
 */
#include "Platform/Text/xml_declaration.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::text {
namespace {

// Builds little-endian UTF-16 for ASCII input by following each byte with a zero byte; non-ASCII
// bytes would not give UTF-16 this way.
std::string utf16le(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(XmlDeclaration, EncodingAttributeAsWritten) {
    struct Case {
        std::string bytes;
        std::optional<std::string> encoding;
        const char* why;
    };
    // The utf8 case parses twice: first it stops at the unknown name, then it runs in expat's own
    // UTF-8. The nope case returns without any check of the content.
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xB3</a>", "windows-1250",
         "a code page expat does not know is read through the registry"},
        {"<?xml version=\"1.0\" encoding=\"utf8\"?><a>\xF0\x9F\x98\x80</a>", "utf8",
         "a name of UTF-8 that expat does not know, beyond U+FFFF too"},
        {"<?xml version=\"1.0\" encoding=\"nope\"?><a>\xB3</a>", "nope",
         "an encoding nobody knows is left to the decoding to refuse"},
        {"<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<a/>", "UTF-8", "single quotes, standalone"},
        {"<?xml version=\"1.0\"?><a/>", std::nullopt, "declaration without encoding"},
        {"<a/>", std::nullopt, "no declaration"},
        {"\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"), "UTF-16",
         "a declaration in UTF-16 after a byte order mark"},
    };
    for (const Case& c : cases) EXPECT_EQ(declared_xml_encoding(c.bytes), c.encoding) << c.why;
}

TEST(XmlDeclaration, RejectedDocumentsNameLineAndColumn) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"", "XML error at line 1, column 1: unclosed token"},
        {"<?xml encoding=\"x\"?><a/>", "XML error at line 1, column 7: XML declaration not well-formed"},
        {"<a>\n  <b></a>", "XML error at line 2, column 8: mismatched tag"},
        {"", "XML error at line 1, column 1: no element found"},
        // The whole document is read, in the encoding it declares.
        {"<?xml version=\"1.0\" encoding=\"latin1\"?>\n<a><unclosed></a>",
         "XML error at line 2, column 16: mismatched tag"},
        {"<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xB3</b>",
         "XML error at line 1, column 52: mismatched tag"},
        {"<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r<a>\x98</a>",
         "XML error at line 2, column 4: not well-formed (invalid token)"},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
         "XML error at line 1, column 31: encoding specified in XML declaration is incorrect"},
        {"<?xml version=\"1.0\" encoding=\"utf_32\"?><a/>",
         "XML error at line 1, column 31: encoding specified in XML declaration is incorrect"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xB3</a>",
         "XML error at line 1, column 42: not well-formed (invalid token)"},
        {"<?xml version=\"1.0\" encoding=\"u8\"?><a>\xB3</a>",
         "XML error at line 1, column 39: not well-formed (invalid token)"},
    };
    for (const Case& c : cases) {
        // Every case must throw XmlError; a normal return is recorded as a failure and the loop
        // goes on to the next case.
        try {
            declared_xml_encoding(c.bytes);
            ADD_FAILURE() << "accepted: " << c.bytes;
        } catch (const XmlError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace platform::text
