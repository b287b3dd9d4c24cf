/*
 * Tests the reader and the writer on exact numbers, key order and duplicate keys, and error places
 * and messages. They also cover depth limits on both sides, string escaping, layout and
 * separators, and values with no JSON form. compact writes with no blanks, so a round trip can be
 * compared with the input text directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "Platform/Json/json_reader.hpp"
#include "Platform/Json/json_writer.hpp"

using namespace platform;
using platform::json::ParseError;
using platform::json::WriteError;

namespace {

std::string compact(const Value& v) {
    json::WriteOptions o;
    o.item_separator = ",";
    o.key_separator = ":";
    return json::write(v, o);
}

}  // namespace

TEST(JsonRead, NumbersKeepTheirExactForm) {
    const Value v = json::parse(
        "[1.10, 2, 123456789123.45678123456, -0.0, 1E2, 1e-400, 9223372036854775807, -9223372036854775808,"
        " 9223372036854775808, 18446744073709551616, -9223372036854775809]");
    // Integers inside the int64 range come back as Int; every fractional, exponent or out-of-range
    // number comes back as a Decimal holding its source text, such as "1.10" or "-0.0".
    const List expected{Decimal("1.10"),
                        2,
                        Decimal("123456789123.45678123456"),
                        Decimal("-0.0"),
                        Decimal("1E2"),
                        Decimal("1e-400"),
                        INT64_MAX,
                        INT64_MIN,
                        Decimal("9223372036854775808"),
                        Decimal("18446744073709551616"),
                        Decimal("-9223372036854775809")};
    EXPECT_EQ(v, Value(expected));
    EXPECT_EQ(compact(v),
              "[1.10,2,123456789123.45678123456,-0.0,1E2,1e-400,9223372036854775807,-9223372036854775808,"
              "9223372036854775808,18446744073709551616,-9223372036854775809]");

    json::ParseOptions as_double;
    // parse_float sees only numbers with a fraction or exponent, so 3 stays an Int while 0.5
    // becomes a double.
    as_double.parse_float = [](std::string_view raw) { return Value(std::stod(std::string(raw))); };
    EXPECT_EQ(json::parse("[0.5, 3]", as_double), Value(List{0.5, 3}));
}

TEST(JsonRead, StructureOrderAndDuplicateKeys) {
    // The leading byte order mark is skipped. "a" keeps the second position, but its later value 4
    // replaces the nested object.
    const Value v = json::parse("\xEF\xBB\xBF{\"z\":1,\"a\":{\"y\":[true,false,null,\"t\\u00e9\"]},\"m\":3,\"a\":4}");
    EXPECT_EQ(v, Value(Mapping{{"z", 1}, {"a", 4}, {"m", 3}}));
    // The escaped surrogate pair decodes to one character, and the default ensure_ascii writes it
    // back as the same lower-case pair.
    EXPECT_EQ(compact(json::parse("{\"k\":[{},[],\"\\ud83d\\ude00\"]}")), "{\"k\":[{},[],\"\\ud83d\\ude00\"]}");
}

TEST(JsonRead, MalformedInputFailsWithPlace) {
    struct Case {
        std::string text;
        std::size_t line, column;
        const char* part;  // a piece of the message that names the fault
    };
    // Columns count from 1 and point at the offending byte; at the end of input they point one
    // past the last byte, as in "{\"a\":1" → column 7.
    const Case cases[] = {
        {"[1,]", 1, 4, "unexpected ']'"},
        {"{\n  \"a\": x\n}", 2, 8, "invalid literal"},
        {"", 1, 1, "unexpected end of input"},
        {"[1] 2", 1, 5, "expected end of input"},
        {"[\"a\xff\"]", 1, 4, "ill-formed UTF-8 byte; last read: '\"a\\xff'"},
        {"[\"\x01\"]", 1, 3, "control character U+0001 (SOH) must be escaped"},
        {"\"\\ud800\"", 1, 8, "surrogate"},
        {"[1e400]", 1, 7, "number overflow"},
        {"[-1e400]", 1, 8, "number overflow"},
        {"{\"a\":1", 1, 7, "unexpected end of input"},
    };
    for (const auto& c : cases) {
        try {
            json::parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ParseError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(e.line(), c.line) << msg;
            EXPECT_EQ(e.column(), c.column) << msg;
            EXPECT_EQ(msg.rfind("invalid JSON at line " + std::to_string(c.line) + ", column " +
                                    std::to_string(c.column) + ": ",
                                0),
                      0u)
                << msg;
            EXPECT_NE(msg.find(c.part), std::string::npos) << msg;
        }
    }
}

TEST(JsonRead, DepthIsLimited) {
    // Exactly 1000 levels are accepted. Both 1001 and 200000 levels fail with the same depth
    // message, which has no place.
    EXPECT_NO_THROW(json::parse(std::string(1000, '[') + std::string(1000, ']')));
    for (const std::size_t depth : {1001u, 200000u}) {
        try {
            json::parse(std::string(depth, '[') + std::string(depth, ']'));
            ADD_FAILURE() << depth;
        } catch (const ParseError& e) {
            EXPECT_STREQ(e.what(), "invalid JSON: nesting deeper than 1000 levels");
        }
    }
    json::ParseOptions shallow;
    shallow.max_depth = 2;
    // With max_depth 2 the object and the outer array fit, and the inner '[' is the third level.
    EXPECT_THROW(json::parse("{\"a\":[[1]]}", shallow), ParseError);
}

TEST(JsonWrite, EscapesByteForByte) {
    // Mixes 2-, 3- and 4-byte characters, control bytes, DEL and every character that has a short
    // escape.
    const Value text = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \x01\x1f\x7f\"\\/\n\r\t\b\f";
    std::string ascii;
    json::write_string(ascii, text.as_text(), true);
    EXPECT_EQ(ascii, R"("\u00e9\u20ac\ud83d\ude00 \u0001\u001f\u007f\"\\/\n\r\t\b\f")");
    std::string raw;
    json::write_string(raw, text.as_text(), false);
    EXPECT_EQ(raw, "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \\u0001\\u001f\x7f\\\"\\\\/\\n\\r\\t\\b\\f\"");

    // A lone 0xFF, an overlong form, an encoded surrogate, a truncated sequence, a value above
    // U+10FFFF and a lone continuation byte.
    for (const char* bad : {"\xff", "a\xc0\xaf", "\xed\xa0\x80", "\xe2\x82", "\xf4\x90\x80\x80", "\x80"}) {
        std::string out;
        EXPECT_THROW(json::write_string(out, bad, false), WriteError) << bad;
        EXPECT_THROW(json::write(List{bad}), WriteError);
    }
}

TEST(JsonWrite, LayoutAndSeparators) {
    const Value v = Mapping{{"name", "x"},
                            {"list", List{1, Decimal("1.10"), List{}, Mapping{}}},
                            {"t", Tuple{{true, Value(), 0.5}}},
                            {"m", Mapping{{"k", List{2}}}}};
    json::WriteOptions indent4;
    indent4.indent = 4;
    EXPECT_EQ(json::write(v, indent4),
              "{\n"
              "    \"name\": \"x\",\n"
              "    \"list\": [\n"
              "        1,\n"
              "        1.10,\n"
              "        [],\n"
              "        {}\n"
              "    ],\n"
              "    \"t\": [\n"
              "        true,\n"
              "        null,\n"
              "        0.5\n"
              "    ],\n"
              "    \"m\": {\n"
              "        \"k\": [\n"
              "            2\n"
              "        ]\n"
              "    }\n"
              "}");
    // With no indent the defaults are ", " and ": " on one line.
    EXPECT_EQ(json::write(v), R"({"name": "x", "list": [1, 1.10, [], {}], "t": [true, null, 0.5], "m": {"k": [2]}})");
    indent4.indent = 0;
    // Indent 0 still breaks lines but adds no blanks.
    EXPECT_EQ(json::write(List{1, 2}, indent4), "[\n1,\n2\n]");
    // NaN and the infinities are written as bare words; 1e20 comes out as 1e+20 through
    // float_text.
    EXPECT_EQ(json::write(List{1e20, std::nan(""), -INFINITY}), "[1e+20, NaN, -Infinity]");
    // Non-text keys are written as quoted text.
    EXPECT_EQ(json::write(Mapping{{1, 1}, {true, 2}, {Value(), 3}, {1.5, 4}}),
              R"({"1": 1, "true": 2, "null": 3, "1.5": 4})");
}

TEST(JsonWrite, ValuesWithoutJsonForm) {
    try {
        json::write(List{Path("a")});
        FAIL();
    } catch (const WriteError& e) {
        EXPECT_STREQ(e.what(), "Object of type Path is not JSON serializable");
    }
    // A list cannot be a key, even though it has a JSON form as a value.
    EXPECT_THROW(json::write(Mapping{{List{}, 1}}), WriteError);
    json::WriteOptions o;
    o.default_fn = [](const Value& v) { return Value(v.str()); };
    EXPECT_EQ(json::write(List{Path("a")}, o), R"(["a"])");

    Value deep = List{};
    // The result is 1501 nested lists, deeper than the default max_depth of 1000.
    for (int i = 0; i < 1500; ++i) deep = List{deep};
    EXPECT_THROW(json::write(deep), WriteError);
}
