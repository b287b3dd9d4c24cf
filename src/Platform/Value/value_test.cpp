/*
 * Tests the value types through their public results: the text and debug forms of each kind of
 * value, whether list copies stay independent, the order and lookup of mappings, date-time text
 * and Unix-microsecond conversion, and the text of decimals. Each test builds its values from
 * literals and compares them to literal expectations, so no state passes between tests.
 */
#include "Platform/Value/value.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An Object with only a class name and a debug form, so the table can show how a value holding a
// shared object prints.
struct Point : Object {
    std::string class_name() const override { return "Test.Point"; }
    std::string repr() const override { return "Point()"; }
};

}  // namespace

TEST(Value, TextAndDebugForms) {
    struct Case {
        Value v;
        std::string str, repr;
    };
    // Each row pairs a value with its expected str() and repr(). Texts differ only in repr: the
    // quote depends on the content ("it's" takes double quotes) and a newline is escaped.
    // Containers show their items in debug form in both.
    const Case cases[] = {
        {Value(), "None", "None"},
        {true, "True", "True"},
        {42, "42", "42"},
        {Decimal("1.10"), "1.10", "Decimal('1.10')"},
        {1.0, "1.0", "1.0"},
        {0.1, "0.1", "0.1"},
        {"it's", "it's", "\"it's\""},
        {"a\nb", "a\nb", "'a\\nb'"},
        {List{1, "a"}, "[1, 'a']", "[1, 'a']"},
        {Tuple{{1}}, "(1,)", "(1,)"},
        {Mapping{{"k", 1}, {Value(), List{}}}, "{'k': 1, None: []}", "{'k': 1, None: []}"},
        {Value(std::make_shared<Point>()), "Point()", "Point()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.str(), c.str);
        EXPECT_EQ(c.v.repr(), c.repr);
    }
}

TEST(Value, CopiesShareNothingByAccident) {
    Value a = List{1, 2};
    Value b = a;
    // Only the copy is changed, through as_list_mut, and the original must still hold two items.
    b.as_list_mut().push_back(3);
    EXPECT_EQ(a.as_list().size(), 2u);
    EXPECT_EQ(b.as_list().size(), 3u);
    // A one-item tuple and a one-item list with the same item compare unequal.
    EXPECT_TRUE(Value(Tuple{{1}}) != Value(List{1}));  // a tuple stays a tuple
}

TEST(Mapping, KeepsOrderAndPlaceOfExistingKeys) {
    Mapping m{{"z", 1}, {"a", 2}, {"m", 3}};
    // Setting the existing key "a" changes its value but not its place, and the new key "b" goes
    // last, so iteration spells "zamb".
    m.set("a", 4);
    m.set("b", 5);
    std::string keys;
    for (const auto& [k, v] : m) keys += k.as_text();
    EXPECT_EQ(keys, "zamb");
    EXPECT_EQ(m.at("a"), Value(4));
    EXPECT_THROW(m.at("nope"), std::out_of_range);
}

TEST(Mapping, LargeMappingsFindEveryKeyAfterCopyAndErase) {
    Mapping m;
    for (int i = 0; i < 5000; ++i) m.set("k" + std::to_string(i), i);
    // Re-setting an existing key must not move it, which the index check below relies on.
    m.set("k3", 3);  // an existing key keeps its place
    ASSERT_EQ(m.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(m.entries()[static_cast<std::size_t>(i)].first, Value("k" + std::to_string(i)));
        ASSERT_EQ(m.at("k" + std::to_string(i)), Value(i));
    }
    Mapping copy = m;
    copy.set("extra", 1);
    EXPECT_FALSE(m.contains("extra"));
    // Erasing from the original must leave later keys such as "k99" findable and must not touch
    // the copy, which still has "k10".
    EXPECT_TRUE(m.erase("k10"));
    EXPECT_EQ(m.at("k99"), Value(99));
    EXPECT_FALSE(m.contains("k10"));
    EXPECT_EQ(copy.at("k10"), Value(10));
}

TEST(DateTime, FormsAndInstants) {
    // Year, month, day, hour, minute, second, microsecond and an offset in seconds, so 3600 prints
    // as +01:00.
    DateTime t{2024, 11, 5, 13, 45, 12, 123456, 3600};
    EXPECT_EQ(t.str(), "2024-11-05 13:45:12.123456+01:00");
    t.microsecond = 0;
    EXPECT_EQ(t.iso(), "2024-11-05T13:45:12+01:00");
    const auto utc = DateTime::from_unix_microseconds(1500000000123456, 0);
    EXPECT_EQ(utc.str(), "2017-07-14 02:40:00.123456+00:00");
    EXPECT_EQ(utc.to_unix_microseconds(), 1500000000123456);
    // One microsecond before the epoch is the last microsecond of the previous day: negative
    // instants round down, not toward zero.
    EXPECT_EQ(DateTime::from_unix_microseconds(-1, 0).str(), "1969-12-31 23:59:59.999999+00:00");
}

TEST(Decimal, KeepsItsTextAndRejectsNonsense) {
    EXPECT_EQ(Decimal("123456789123.45678123456").text(), "123456789123.45678123456");
    for (const char* bad : {"", "1.2.3", "e5", "1e", "abc", "--1"}) EXPECT_FALSE(Decimal::is_valid(bad)) << bad;
    for (const char* good : {"-0.0", "1E2", "1e-400", ".5", "NaN"}) EXPECT_TRUE(Decimal::is_valid(good)) << good;
}

// Whatever form a decimal is given in, its text is a JSON number with the same digits.
TEST(Decimal, TextIsAJsonNumberWithTheSameDigits) {
    // A '+' sign is dropped, leading zeros shrink to one, a bare leading point gains a 0 and a
    // trailing point is dropped. Trailing zeros, exponent case and exponent sign stay, as in
    // "-00.0e+05" to "-0.0e+05".
    const std::pair<const char*, const char*> cases[] = {
        {".5", "0.5"},     {"-.5", "-0.5"},        {"+1.10", "1.10"}, {"007.50", "7.50"},         {"5.", "5"},
        {"-5.e3", "-5e3"}, {"+.5E-03", "0.5E-03"}, {"00", "0"},       {"-00.0e+05", "-0.0e+05"},  {"1E2", "1E2"},
        {"-0.0", "-0.0"},  {"1e-400", "1e-400"},   {"NaN", "NaN"},    {"-Infinity", "-Infinity"},
    };
    for (const auto& [given, text] : cases) {
        EXPECT_EQ(Decimal(given).text(), text) << given;
        // Both forms must also build equal decimals.
        EXPECT_EQ(Decimal(given), Decimal(text)) << given;
    }
}
