/*
 * Tests the core JSON layer. Decimals must be written and read back exactly, and decimal spellings
 * outside JSON syntax must be normalised. The tests also cover the conversions of paths,
 * date-times, tuples and non-text keys under the default indent of four, the stream versions, the
 * error naming a value's type, and the class names used in that message.
 */
#include "Core/json.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Core/class_name.hpp"

using namespace platform;
namespace cj = core::json;

namespace {

// With no indent, items are written on one line separated by ", ".
cj::DumpOptions one_line() {
    cj::DumpOptions o;
    o.indent = std::nullopt;
    return o;
}

// Overrides only class_name; the tests use it where a value without a JSON form is needed.
struct Rec : Object {
    std::string class_name() const override { return "Core.test.Rec"; }
};

}  // namespace

TEST(CoreJson, DecimalsRoundTripExactly) {
    EXPECT_EQ(cj::dumps(Decimal("123456789123.45678123456")), "123456789123.45678123456");
    // "1.10" is read as a decimal keeping its trailing zero, while 2 stays an integer.
    const Value v = cj::loads("[1.10, 2]");
    EXPECT_EQ(v, Value(List{Decimal("1.10"), 2}));
    EXPECT_EQ(cj::dumps(v, one_line()), "[1.10, 2]");
    // The round trip must reproduce the text exactly, including the indent of four, "-0.000" and
    // "1E+2".
    const std::string doc = "{\n    \"a\": [\n        1.10,\n        -0.000,\n        1E+2\n    ]\n}";
    EXPECT_EQ(cj::dumps(cj::loads(doc)), doc);
}

// Decimals made in code may be written in forms that JSON does not know (".5", "+1", "5."): the
// output is still JSON, which reads back to the same numbers (those without fraction or exponent
// as integers).
TEST(CoreJson, DecimalsAreWrittenAsValidJsonNumbers) {
    const Value v = List{Decimal(".5"), Decimal("+1"), Decimal("5."), Decimal("-.25e+3"), Decimal("0012")};
    const std::string text = cj::dumps(v, one_line());
    // ".5" gains a leading zero, "+1" loses its sign, "5." loses its point and "0012" its leading
    // zeros.
    EXPECT_EQ(text, "[0.5, 1, 5, -0.25e+3, 12]");
    EXPECT_EQ(cj::loads(text), Value(List{Decimal("0.5"), 1, 5, Decimal("-0.25e+3"), 12}));
}

TEST(CoreJson, ConversionsAndDefaults) {
    // t has offset 0 and so is written with "+00:00". naive has no offset and zero microseconds,
    // so it is written without a fraction or an offset.
    DateTime t{2017, 7, 14, 2, 40, 0, 123456, 0};
    DateTime naive{2020, 1, 2, 3, 4, 5, 0, std::nullopt};
    // The tuple becomes a list and the Path key becomes text, and keys keep their order.
    const Value data = Mapping{{"set", Tuple{{1, 2}}}, {"path", Path("dir/f.txt")}, {"when", t},
                               {"naive", naive},       {Path("k"), "caf\xC3\xA9"},  {"empty", List{}}};
    // JSON escapes the backslashes of a Windows path.
    std::string expected_path;
    // make_preferred gives the native separators; on Windows these are backslashes, which JSON
    // doubles.
    for (const char c : Path("dir/f.txt").make_preferred().string())
        expected_path += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(cj::dumps(data),
              "{\n"
              "    \"set\": [\n        1,\n        2\n    ],\n"
              "    \"path\": \"" +
                  expected_path +
                  "\",\n"
                  "    \"when\": \"2017-07-14T02:40:00.123456+00:00\",\n"
                  "    \"naive\": \"2020-01-02T03:04:05\",\n"
                  "    \"k\": \"caf\xC3\xA9\",\n"
                  "    \"empty\": []\n"
                  "}");
    cj::DumpOptions ascii;
    ascii.ensure_ascii = true;
    EXPECT_EQ(cj::dumps(Value("caf\xC3\xA9"), ascii), "\"caf\\u00e9\"");

    std::ostringstream out;
    cj::dump(List{1}, out, one_line());
    EXPECT_EQ(out.str(), "[1]");
    std::istringstream in("{\"a\": 0.5}");
    EXPECT_EQ(cj::load(in), Value(Mapping{{"a", Decimal("0.5")}}));
}

TEST(CoreJson, ValuesWithoutJsonFormNameTheirType) {
    try {
        // Rec sits inside a list, so the error must come from the nested element.
        cj::dumps(List{Value(std::make_shared<Rec>())});
        FAIL();
    } catch (const cj::WriteError& e) {
        EXPECT_STREQ(e.what(), "Object of type Core.test.Rec is not JSON serializable");
    }
    // The encoder alone knows decimals but converts nothing.
    const cj::DecimalJsonEncoder encoder;
    // The encoder still writes the decimal exactly, keeping "1.10".
    EXPECT_EQ(encoder.encode(List{Decimal("1.10")}), "[1.10]");
    try {
        encoder.encode(List{Path("a")});
        FAIL();
    } catch (const cj::WriteError& e) {
        // The encoder does not convert paths, so the Path reaches the fallback and its type is
        // named.
        EXPECT_STREQ(e.what(), "Object of type pathlib.Path is not JSON serializable");
    }
}

TEST(ClassName, BuiltinsAndObjects) {
    EXPECT_EQ(core::class_name("x"), "str");
    EXPECT_EQ(core::class_name(1), "int");
    EXPECT_EQ(core::class_name(Mapping{}), "dict");
    EXPECT_EQ(core::class_name(Value()), "NoneType");
    EXPECT_EQ(core::class_name(Decimal("1")), "decimal.Decimal");
    EXPECT_EQ(core::class_name(Value(std::make_shared<Rec>())), "Core.test.Rec");
}
