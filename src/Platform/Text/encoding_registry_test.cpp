/*
 * Checks that each canonical name finds its own encoding, that variants of case and separators
 * find the right one, and that near misses find nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Text/encoding.hpp"

namespace platform::text {
namespace {

// Round trip: every canonical name must look up the encoding it was made from.
TEST(EncodingRegistry, CanonicalNamesFindTheirEncoding) {
    for (const Encoding encoding : all_encodings()) {
        EXPECT_EQ(lookup_encoding(encoding_name(encoding)), encoding) << encoding_name(encoding);
    }
}

TEST(EncodingRegistry, AliasesIgnoreCaseAndTreatBlanksHyphensAndUnderscoresAlike) {
    const std::vector<std::pair<std::string, Encoding>> cases = {
        {"utf8", Encoding::Utf8},           {"UTF-8", Encoding::Utf8},        {"Utf_8", Encoding::Utf8},
        {"utf 8", Encoding::Utf8},          {"  utf--8 ", Encoding::Utf8},    {"cp65001", Encoding::Utf8},
        {"UTF-8-SIG", Encoding::Utf8Sig},   {"utf_8 sig", Encoding::Utf8Sig}, {"UTF-16", Encoding::Utf16},
        {"utf16le", Encoding::Utf16Le},     {"UTF-16LE", Encoding::Utf16Le},  {"utf_16_be", Encoding::Utf16Be},
        {"UTF32", Encoding::Utf32},         {"utf-32-be", Encoding::Utf32Be}, {"windows-1250", Encoding::Cp1250},
        {"Windows1250", Encoding::Cp1250},  {"CP1250", Encoding::Cp1250},     {"1250", Encoding::Cp1250},
        {"windows-1252", Encoding::Cp1252}, {"latin1", Encoding::Latin1},     {"ISO-8859-1", Encoding::Latin1},
        {"iso8859-1", Encoding::Latin1},    {"US-ASCII", Encoding::Ascii},    {"ANSI_X3.4-1968", Encoding::Ascii},
    };
    for (const auto& [name, encoding] : cases) EXPECT_EQ(lookup_encoding(name), encoding) << name;
}

// " " and "-" normalise to an empty key. "u 8 x" becomes "u_8_x", which matches no alias even
// though "u8" is one.
TEST(EncodingRegistry, UnknownNamesFindNothing) {
    for (const std::string name :
         {"", " ", "-", "utf-7", "utf8bom", "utf_8_bom", "utf-8 bom", "cp1251", "iso-8859-2", "u 8 x"}) {
        EXPECT_EQ(lookup_encoding(name), std::nullopt) << "'" << name << "'";
    }
}

}  // namespace
}  // namespace platform::text
