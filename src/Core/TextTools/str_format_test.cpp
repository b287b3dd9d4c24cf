/*
 * Table-driven tests for format_value and format_fields: each table row pairs a value and a
 * specification with the exact expected text, and the other tests check which exception each bad
 * specification or format raises. Together they pin down padding, alignment, sign, prefix,
 * grouping and precision, code-point widths, the bound on widths, placeholder numbering and brace
 * escapes.
 */
#include "Core/TextTools/str_format.hpp"

#include <gtest/gtest.h>

namespace core::texttools {
namespace {

TEST(FormatValue, Table) {
    struct Case {
        platform::Value value;
        const char* spec;
        const char* expected;
    };
    // Worked rows: "#010b" on 255 gives width 10 including the "0b" prefix, and the eight binary
    // digits fill it, so no zeros are added. "05" on -42 puts the sign first and then zero-pads to
    // five characters, giving "-0042". "=+8.2f" on -1.5 puts the fill between sign and digits,
    // giving "-", three spaces and "1.50". ".1%" multiplies by 100 before formatting.
    const Case cases[] = {
        {"ab", "", "ab"},
        {"ab", ">5", "   ab"},
        {"ab", "*^6", "**ab**"},
        {"abc", ".2", "ab"},
        {"\xc3\xa9t\xc3\xa9", "<5", "\xc3\xa9t\xc3\xa9  "},    // width counts code points
        {"x", "\xe2\x80\xa2>3", "\xe2\x80\xa2\xe2\x80\xa2x"},  // multibyte fill
        {42, "", "42"},
        {42, "5", "   42"},
        {42, "<5", "42   "},
        {-42, "05", "-0042"},
        {42, "+d", "+42"},
        {255, "#x", "0xff"},
        {255, "#010b", "0b11111111"},
        {1234567, ",", "1,234,567"},
        {-1234567, "_d", "-1_234_567"},
        {65, "c", "A"},
        {0xD800, "c", "\xef\xbf\xbd"},  // a lone surrogate has no UTF-8
        {3, ".2f", "3.00"},
        {2.5, "", "2.5"},
        {1.0, "", "1.0"},
        {2.0 / 3, ".3f", "0.667"},
        {0.25, ".1%", "25.0%"},
        {1234.5, ",.1f", "1,234.5"},
        {-1.5, "=+8.2f", "-   1.50"},
        {1e20, "", "1e+20"},
        {true, "", "True"},
        {true, "d", "1"},
        {platform::Value(), ">6", "  None"},
        {platform::List{1}, "", "[1]"},
    };
    // The value's repr and the spec are streamed on failure so that the failing row can be
    // identified.
    for (const auto& c : cases) EXPECT_EQ(format_value(c.value, c.spec), c.expected) << c.value.repr() << " " << c.spec;
}

TEST(FormatValue, SpecificationsThatDoNotFitThrow) {
    EXPECT_THROW(format_value("x", "d"), std::invalid_argument);
    EXPECT_THROW(format_value("x", "+"), std::invalid_argument);
    EXPECT_THROW(format_value(1.5, "x"), std::invalid_argument);
    EXPECT_THROW(format_value(1, "q"), std::invalid_argument);
    // The type letter must come last, so a precision after it is rejected.
    EXPECT_THROW(format_value(1, "5.f2"), std::invalid_argument);
    // A dot must be followed by precision digits.
    EXPECT_THROW(format_value(1, ".f"), std::invalid_argument);
    // Widths and precisions beyond the bound, also where their digits overflow a 64-bit number.
    EXPECT_EQ(format_value("x", "4096").size(), 4096U);
    EXPECT_THROW(format_value("x", "4097"), std::invalid_argument);
    EXPECT_THROW(format_value("x", "2000000000"), std::invalid_argument);
    // A width whose digits overflow a 64-bit number must still be rejected.
    EXPECT_THROW(format_value("x", "18446744073709551617"), std::invalid_argument);
    EXPECT_THROW(format_value(1.5, ".99999999999999999999f"), std::invalid_argument);
}

TEST(FormatFields, Placeholders) {
    const platform::List args{"a", 2};
    const platform::Mapping kw{{"name", "n"}, {"num", 3.5}};
    EXPECT_EQ(format_fields("{} and {}", args), "a and 2");
    EXPECT_EQ(format_fields("{1}{0}{1}", args), "2a2");
    EXPECT_EQ(format_fields("{name}={num:.2f}", {}, kw), "n=3.50");
    // "{{}}" yields "{}", and "{{{}}}" yields a literal brace, the first argument and a literal
    // brace.
    EXPECT_EQ(format_fields("{{}} {{{}}}", args), "{} {a}");
    EXPECT_EQ(format_fields("{0!r} {1!s:>3}", {"a", 2}), "'a'   2");
    EXPECT_EQ(format_fields("[{}]", args, {}, [](std::string_view s) { return "<" + std::string(s) + ">"; }), "[<a>]");
}

TEST(FormatFields, MalformedFormatsThrow) {
    const platform::List args{"a"};
    EXPECT_THROW(format_fields("{", args), std::invalid_argument);
    EXPECT_THROW(format_fields("}", args), std::invalid_argument);
    // Automatic and manual numbering may not be mixed, whichever comes first.
    EXPECT_THROW(format_fields("{}{0}", args), std::invalid_argument);
    EXPECT_THROW(format_fields("{0}{}", args), std::invalid_argument);
    EXPECT_THROW(format_fields("{!x}", args), std::invalid_argument);
    // A replacement field nested inside a specification is rejected as malformed.
    EXPECT_THROW(format_fields("{:{}}", args), std::invalid_argument);
    // The second "{}" asks for a positional value beyond the one given, which is a missing value
    // rather than a malformed format.
    EXPECT_THROW(format_fields("{}{}", args), std::out_of_range);
    EXPECT_THROW(format_fields("{3}", args), std::out_of_range);
    EXPECT_THROW(format_fields("{missing}", args), std::out_of_range);
}

}  // namespace
}  // namespace core::texttools
