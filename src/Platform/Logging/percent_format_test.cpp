/*
 * Table-driven tests for the "%" renderer. They cover positional conversions with their flags,
 * widths and precisions, named fields taken from one mapping, malformed formats and mismatched
 * arguments, the width and precision bound with its exact error text, and the field queries of a
 * compiled record-style format.
 */
#include "Platform/Logging/percent_format.hpp"

#include <gtest/gtest.h>

namespace platform::logging {
namespace {

// Each case is rendered through percent_format, and the format is printed when a case fails.
TEST(PercentFormat, RendersPositionalConversions) {
    struct Case {
        const char* format;
        List args;
        const char* expected;
    };
    // The int64 and float cases test the two integer paths: the smallest int64 negated as
    // unsigned, and floats of 2^63 and above printed as their exact whole values, in hex and octal
    // too.
    const Case cases[] = {
        {"%s and %r", {Value("a"), Value("b")}, "a and 'b'"},
        {"%d|%5d|%-5d|%05d|%+d", {Value(42), Value(42), Value(42), Value(-42), Value(7)}, "42|   42|42   |-0042|+7"},
        {"%d", {Value(3.9)}, "3"},  // floats are truncated by %d
        {"%d", {Value(true)}, "1"},
        {"%.2f|%8.3f|%e", {Value(3.14159), Value(-2.5), Value(1234.5)}, "3.14|  -2.500|1.234500e+03"},
        {"%x|%#x|%X|%o", {Value(255), Value(255), Value(255), Value(8)}, "ff|0xff|FF|10"},
        {"%.3s|%6s|%-6s|", {Value("abcdef"), Value("ab"), Value("ab")}, "abc|    ab|ab    |"},
        {"%4s|", {Value("äö")}, "  äö|"},  // widths count characters, not bytes
        {"100%% %s", {Value("done")}, "100% done"},
        {"%s", {Value(List{Value(1), Value("x")})}, "[1, 'x']"},
        {"%s %s", {Value(), Value(false)}, "None False"},
        {"%c%c", {Value(65), Value("é")}, "Aé"},
        {"%c%c", {Value(0x1F600), Value(0xD800)}, "\xF0\x9F\x98\x80\xEF\xBF\xBD"},  // a lone surrogate has no UTF-8
        {"%d", {Value(std::int64_t{-9223372036854775807LL - 1})}, "-9223372036854775808"},
        // floats beyond int64: their exact whole value
        {"%d|%x|%o",
         {Value(18446744073709551616.0), Value(18446744073709551616.0), Value(18446744073709551616.0)},
         "18446744073709551616|10000000000000000|2000000000000000000000"},
        {"%d|%X|%x|%d",
         {Value(-9223372036854775808.0), Value(-1180591620717411303424.0), Value(9223372036854781952.0), Value(1e20)},
         "-9223372036854775808|-400000000000000000|8000000000001800|100000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_format(c.format, c.args), c.expected) << c.format;
    }
}

TEST(PercentFormat, NamedFieldsComeFromOneMapping) {
    // A named format takes one positional argument, and it must be a mapping.
    const List args{Value(Mapping{{Value("who"), Value("you")}, {Value("n"), Value(3)}})};
    // Flags and width apply to named fields as well: "%(n)03d" of 3 gives "003".
    EXPECT_EQ(percent_format("%(who)s:%(n)03d", args), "you:003");
    EXPECT_THROW(percent_format("%(missing)s", args), FormatError);
}

TEST(PercentFormat, RejectsMalformedFormatsAndMismatchedArguments) {
    // In order, these cover a trailing "%", an unclosed key, an unknown conversion, a mix of named
    // and positional conversions, too few arguments, too many, text for "%d" and a "%c" code point
    // out of range.
    EXPECT_THROW(PercentFormat("abc %"), FormatError);
    EXPECT_THROW(PercentFormat("%(name"), FormatError);
    EXPECT_THROW(PercentFormat("%k"), FormatError);
    EXPECT_THROW(PercentFormat("%(a)s %s"), FormatError);
    EXPECT_THROW(percent_format("%s %s", List{Value(1)}), FormatError);
    EXPECT_THROW(percent_format("%s", List{Value(1), Value(2)}), FormatError);
    EXPECT_THROW(percent_format("%d", List{Value("x")}), FormatError);
    EXPECT_THROW(percent_format("%c", List{Value(std::int64_t{0x100000041})}), FormatError);
}

// A width or precision is bounded when the format is compiled, so that no format can ask for
// gigabytes of padding (or overflow while its digits are read) when a record is rendered.
TEST(PercentFormat, WidthsAndPrecisionsBeyondTheBoundAreMalformed) {
    struct Case {
        const char* format;
        const char* problem;  // empty: compiles
    };
    // 4096 itself is allowed. Longer digit runs are quoted up to 20 digits followed by "...", and
    // precision is held to the same bound as width.
    const Case cases[] = {
        {"%(message)4096s", ""},
        {"%.4096f", ""},
        {"%(message)4097s", "width 4097 larger than 4096"},
        {"%(message)2000000000s", "width 2000000000 larger than 4096"},
        {"%(thread)99999999999999999999d", "width 99999999999999999999 larger than 4096"},
        {"%(thread)999999999999999999999999d", "width 99999999999999999999... larger than 4096"},
        {"%.4097f", "precision 4097 larger than 4096"},
        {"%5.99999999999999999999s", "precision 99999999999999999999 larger than 4096"},
    };
    for (const auto& c : cases) {
        if (*c.problem == '\0') {
            EXPECT_NO_THROW(PercentFormat{c.format}) << c.format;
            continue;
        }
        // Each error message ends with " in format " and the format in single quotes.
        try {
            const PercentFormat compiled(c.format);
            ADD_FAILURE() << c.format << " compiled";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.problem) + " in format '" + c.format + "'");
        }
    }
    // The bound can be reached: a width of 4096 gives exactly 4096 characters.
    EXPECT_EQ(percent_format("%4096d", List{Value(1)}).size(), 4096U);
}

TEST(PercentFormat, CompiledFormatKnowsItsFields) {
    // A record-style format in which every conversion names a field.
    const PercentFormat f("[%(asctime)s] %(thread)6d %(levelname)-8s %(message)s");
    EXPECT_TRUE(f.is_named());
    EXPECT_TRUE(f.uses_field("asctime"));
    EXPECT_FALSE(f.uses_field("name"));
    const Mapping fields{{Value("asctime"), Value("T")},
                         {Value("thread"), Value(42)},
                         {Value("levelname"), Value("INFO")},
                         {Value("message"), Value("m")}};
    // The lookup passes on the mapping's find result. "%(thread)6d" right-aligns 42 in six
    // columns, and "%(levelname)-8s" left-aligns INFO in eight.
    EXPECT_EQ(f.render_fields([&](std::string_view k) { return fields.find(Value(k)); }), "[T]     42 INFO     m");
}

}  // namespace
}  // namespace platform::logging
