/*
 * Table tests of the core schema through resolve_plain and resolve_as. They cover spellings that
 * resolve and near misses that stay texts, the 64-bit limits in each base, and tagged scalars that
 * must match their type.
 */
#include "Platform/Yaml/core_schema.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Value/value.hpp"

namespace platform::yaml {
namespace {

struct PlainScalarCase {
    const char* plain;
    Value expected;
};

TEST(CoreSchema, PlainScalarsResolveByTheYaml12CoreSchema) {
    const double inf = std::numeric_limits<double>::infinity();
    // Near misses such as "nULL", "0X1F", "-0x1" and "1_000" are expected as texts. They pin the
    // case rules, the ban on signs before a prefix, and the lack of digit separators.
    const std::vector<PlainScalarCase> cases = {
        {"", Value()},
        {"~", Value()},
        {"null", Value()},
        {"Null", Value()},
        {"NULL", Value()},
        {"nULL", Value("nULL")},
        {"true", Value(true)},
        {"True", Value(true)},
        {"FALSE", Value(false)},
        {"tRUE", Value("tRUE")},
        {"yes", Value("yes")},  // a YAML 1.1 boolean only
        {"on", Value("on")},
        {"y", Value("y")},
        {"0", Value(0)},
        {"-17", Value(-17)},
        {"+17", Value(17)},
        {"017", Value(17)},  // decimal, not octal
        {"0o17", Value(15)},
        {"0x1F", Value(31)},
        {"0x1f", Value(31)},
        {"0X1F", Value("0X1F")},
        {"0o", Value("0o")},
        {"0x", Value("0x")},
        {"-0x1", Value("-0x1")},
        {"1_000", Value("1_000")},
        {"9223372036854775807", Value(std::numeric_limits<std::int64_t>::max())},
        {"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
        {"1.5", Value(1.5)},
        {"-.5", Value(-0.5)},
        {"5.", Value(5.0)},
        {"1e3", Value(1000.0)},
        {"1E+3", Value(1000.0)},
        {"+1e-3", Value(0.001)},
        {".inf", Value(inf)},
        {"-.Inf", Value(-inf)},
        {"+.INF", Value(inf)},
        {"1e400", Value(inf)},
        {"-1e400", Value(-inf)},
        {"1e-400", Value(0.0)},
        {"inf", Value("inf")},
        {"nan", Value("nan")},
        {".", Value(".")},
        {"-", Value("-")},
        {"e3", Value("e3")},
        {"1.2.3", Value("1.2.3")},
        {"12:30", Value("12:30")},  // a YAML 1.1 sexagesimal only
        {"2024-01-01", Value("2024-01-01")},
    };
    for (const PlainScalarCase& c : cases) EXPECT_EQ(resolve_plain(c.plain), c.expected) << "'" << c.plain << "'";
    // NaN is checked on its own because it compares unequal to itself, so no EXPECT_EQ row could
    // pass.
    EXPECT_TRUE(std::isnan(resolve_plain(".NaN").as_float()));
}

TEST(CoreSchema, IntegersBeyond64BitsAreRefused) {
    // The signed decimal bounds each overstepped by one, 2^63 in hex and in octal, and a 30-digit
    // number.
    for (const char* text : {"9223372036854775808", "-9223372036854775809", "0x8000000000000000",
                             "0o1000000000000000000000", "123456789012345678901234567890"}) {
        EXPECT_THROW(resolve_plain(text), IntegerRangeError) << text;
    }
    // The largest hexadecimal value that fits is still accepted.
    EXPECT_EQ(resolve_plain("0x7FFFFFFFFFFFFFFF"), Value(std::numeric_limits<std::int64_t>::max()));
}

TEST(CoreSchema, TaggedScalarsMustMatchTheirType) {
    EXPECT_EQ(resolve_as(CoreType::Str, "true"), Value("true"));
    EXPECT_EQ(resolve_as(CoreType::Int, "0x10"), Value(16));
    // An int text under the float tag converts to a float; hex under the float tag, below, does
    // not.
    EXPECT_EQ(resolve_as(CoreType::Float, "12"), Value(12.0));
    EXPECT_EQ(resolve_as(CoreType::Bool, "False"), Value(false));
    EXPECT_EQ(resolve_as(CoreType::Null, "~"), Value());
    // A text of another type under a tag gives nullopt instead of falling back to str.
    EXPECT_EQ(resolve_as(CoreType::Int, "1.5"), std::nullopt);
    EXPECT_EQ(resolve_as(CoreType::Float, "0x10"), std::nullopt);
    EXPECT_EQ(resolve_as(CoreType::Bool, "yes"), std::nullopt);
    EXPECT_EQ(resolve_as(CoreType::Null, "none"), std::nullopt);
}

}  // namespace
}  // namespace platform::yaml
