/*
 * Checks detect_encoding_and_bom against a table of byte strings, each with the expected encoding
 * and mark or none, covering marks, zero-byte patterns, line feeds that break a pattern, and
 * inputs too short for any row.
 */
#include "Core/TextTools/bom.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core::texttools {
namespace {

using namespace std::string_literals;

TEST(DetectEncodingAndBom, MarksBeforePatternsRowByRow) {
    struct Case {
        std::string bytes;
        const char* encoding;  // nullptr: nothing found
        std::string bom;
        const char* why;
    };
    // Literals holding zero bytes carry the s suffix so that the std::string keeps them; without
    // it the string would stop at the first zero.
    const std::vector<Case> cases = {
        {"\0\0\xFE\xFF"s, "utf-32-be", "\0\0\xFE\xFF"s, "UTF-32-BE mark"},
        {"\0\0\0A"s, "utf-32-be", "", "UTF-32-BE pattern"},
        {"\0\0\0\0"s, "utf-32-be", "", "zeros match the first pattern"},
        {"\xFF\xFE\0\0"s, "utf-32-le", "\xFF\xFE\0\0"s, "a UTF-16-LE mark before two zeros is a UTF-32-LE mark"},
        {"A\0\0\0"s, "utf-32-le", "", "UTF-32-LE pattern"},
        {"\xFE\xFF\0A"s, "utf-16-be", "\xFE\xFF", "UTF-16-BE mark"},
        {"\0A\0B"s, "utf-16-be", "", "UTF-16-BE pattern"},
        {"\xFF\xFE\x41\0"s, "utf-16-le", "\xFF\xFE", "UTF-16-LE mark"},
        {"A\0B\0"s, "utf-16-le", "", "UTF-16-LE pattern"},
        {"\xEF\xBB\xBF\x61", "utf-8", "\xEF\xBB\xBF", "UTF-8 mark"},
        {"\xEF\xBB\xBF", "utf-8", "\xEF\xBB\xBF", "a mark alone"},
        {"\n\0A\0"s, nullptr, "", "a line feed first matches no pattern"},
        {"\0\0\n\0"s, "utf-16-be", "", "not UTF-32-BE with a line feed third, but 00 00 is UTF-16-BE"},
        {"\0\n"s, nullptr, "", "00 0A is no UTF-16-BE pattern"},
        {"\xEF\xBB", nullptr, "", "half a UTF-8 mark"},
        {"A", nullptr, "", "one byte"},
        {"", nullptr, "", "nothing"},
        {"abc", nullptr, "", "plain ASCII"},
    };
    // Every expectation streams c.why, so a failure names the row it came from.
    for (const Case& c : cases) {
        const auto found = detect_encoding_and_bom(c.bytes);
        if (c.encoding == nullptr) {
            EXPECT_FALSE(found.has_value()) << c.why;
            continue;
        }
        // ASSERT rather than EXPECT: a missing result ends the test before found-> is read below.
        ASSERT_TRUE(found.has_value()) << c.why;
        EXPECT_EQ(found->encoding, c.encoding) << c.why;
        EXPECT_EQ(found->bom, c.bom) << c.why;
    }
}

}  // namespace
}  // namespace core::texttools
