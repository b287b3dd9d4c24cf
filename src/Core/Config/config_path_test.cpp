/*
 * Tests path formatting, prefix comparison and node typing with tables of cases, labelling each
 * failure with its input.
 */
#include "Core/Config/config_path.hpp"

#include <gtest/gtest.h>

#include "Core/Config/config_dict.hpp"
#include "Core/unspecified.hpp"

namespace core::config {
namespace {

using platform::List;
using platform::Mapping;
using platform::Value;

TEST(ConfigPath, FormatPath) {
    struct Case {
        CfgPath path;
        const char* text;
    };
    // Covers a leading index (no dot before the next key), the empty path, and keys that are not
    // text, written in their str form.
    const Case cases[] = {
        {{"a", 0, "b"}, "a[0].b"},
        {{0}, "[0]"},
        {{}, ""},
        {{0, "a"}, "[0].a"},
        {{"handlers", "console", "filters", 0}, "handlers.console.filters[0]"},
        {{"a", Value(), 1.5, true}, "a[None][1.5][True]"},  // keys that are not texts
    };
    for (const Case& c : cases) EXPECT_EQ(format_path(c.path), c.text) << c.text;
}

TEST(ConfigPath, IsPathWithin) {
    struct Case {
        CfgPath lhs, rhs;
        bool within;
    };
    // A prefix either way counts; ("a", 0) and ("a", "0") differ because the integer 0 and the
    // text "0" are unequal items.
    const Case cases[] = {
        {{"a"}, {"a", "b"}, true},  {{"a", "b"}, {"a"}, true},      {{}, {"a", 0}, true},
        {{"a", 0}, {}, true},       {{"a", "b"}, {"a", "b"}, true}, {{"a", "x"}, {"a", "b"}, false},
        {{"b"}, {"a", "b"}, false}, {{"a", 0}, {"a", "0"}, false},  // an index is no text key
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_path_within(c.lhs, c.rhs), c.within) << format_path(c.lhs) << " / " << format_path(c.rhs);
}

TEST(ConfigPath, NodeType) {
    // Unspecified has no node type, unlike null, which is checked below as a Scalar.
    EXPECT_EQ(node_type(core::unspecified()), std::nullopt);
    EXPECT_EQ(node_type(Value(Mapping{})), NodeType::Mapping);
    // A ConfigDict counts as a mapping for the walk.
    EXPECT_EQ(node_type(ConfigDict().as_value()), NodeType::Mapping);
    EXPECT_EQ(node_type(Value(List{})), NodeType::Sequence);
    EXPECT_EQ(node_type(Value(platform::Tuple{})), NodeType::Sequence);
    // "abc" is a Scalar even though text is a sequence of characters.
    for (const Value& scalar : {Value(), Value("abc"), Value(1), Value(false)})
        EXPECT_EQ(node_type(scalar), NodeType::Scalar) << scalar.repr();
    // Pins the numeric values of the enum.
    EXPECT_EQ(static_cast<int>(NodeType::Mapping), 1);
    EXPECT_EQ(static_cast<int>(NodeType::Scalar), 3);
}

}  // namespace
}  // namespace core::config
