#include "Platform/Yaml/yaml_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::yaml {
namespace {

ItemMarks at(std::size_t key_line, std::size_t key_column, std::size_t value_line, std::size_t value_column) {
    return {{key_line, key_column}, {value_line, value_column}};
}
ItemMarks at(std::size_t line, std::size_t column) { return at(line, column, line, column); }

const char* const SAMPLE =
    "name: demo\n"
    "count: 3\n"
    "nested:\n"
    "  list:\n"
    "    - a\n"
    "    - \"1\"\n"
    "    -\n"
    "  empty:\n"
    "flow: {x: 0x10, y: [true, ~]}\n";

TEST(YamlReader, MappingsKeepOrderAndEveryKeyValueAndElementHasItsPlace) {
    const Document doc = load(SAMPLE);
    const Value& root = doc.root();
    const Value expected(Mapping{
        {"name", "demo"},
        {"count", 3},
        {"nested", Mapping{{"list", List{"a", "1", Value()}}, {"empty", Value()}}},
        {"flow", Mapping{{"x", 16}, {"y", List{true, Value()}}}},
    });
    EXPECT_EQ(root, expected);
    EXPECT_EQ(doc.root_mark(), (Mark{0, 0}));

    const Mapping& top = root.as_mapping();
    const Value& nested = top.at("nested");
    const Value& flow = top.at("flow");
    using Marks = std::vector<ItemMarks>;
    ASSERT_NE(doc.item_marks(root), nullptr);
    // A mapping's place is its first key, a block sequence's its first "-", a flow one's its bracket.
    EXPECT_EQ(*doc.item_marks(root), (Marks{at(0, 0, 0, 6), at(1, 0, 1, 7), at(2, 0, 3, 2), at(8, 0, 8, 6)}));
    EXPECT_EQ(*doc.item_marks(nested), (Marks{at(3, 2, 4, 4), at(7, 2, 7, 8)}))
        << "an empty value sits after its colon";
    EXPECT_EQ(*doc.item_marks(nested.as_mapping().at("list")), (Marks{at(4, 6), at(5, 6), at(6, 5)}));
    EXPECT_EQ(*doc.item_marks(flow), (Marks{at(8, 7, 8, 10), at(8, 16, 8, 19)}));
    EXPECT_EQ(*doc.item_marks(flow.as_mapping().at("y")), (Marks{at(8, 20), at(8, 26)}));
}

TEST(YamlReader, PlacesAreFoundThroughUnchangedCopiesOnly) {
    const Document doc = load(SAMPLE);
    const Value copy = doc.root();
    EXPECT_EQ(doc.item_marks(copy), doc.item_marks(doc.root()));
    Value changed = doc.root();
    changed.as_mapping_mut().set("added", 1);
    EXPECT_EQ(doc.item_marks(changed), nullptr) << "a changed copy is a new container";
    EXPECT_NE(doc.item_marks(doc.root()), nullptr) << "and the document's own is untouched";
    EXPECT_EQ(doc.item_marks(Value(Mapping{{"name", "demo"}})), nullptr) << "an equal mapping is not the same one";
    EXPECT_EQ(doc.item_marks(Value("name")), nullptr);
}

TEST(YamlReader, ScalarsAndEmptyDocuments) {
    struct Case {
        const char* text;
        Value root;
    };
    const std::vector<Case> cases = {
        {"", Value()},
        {"# only a comment\n", Value()},
        {"---\n", Value()},
        {"~", Value()},
        {"plain text", Value("plain text")},
        {"'true'", Value("true")},
        {"!!str 12", Value("12")},
        {"! 12", Value("12")},
        {"!!float 1", Value(1.0)},
        {"|\n  two\n  lines\n", Value("two\nlines\n")},
        {"\xEF\xBB\xBF\x61: 1", Value(Mapping{{"a", 1}})},
        {"%YAML 1.2\n---\n[1, !!seq [], !!map {}]", Value(List{1, List{}, Mapping{}})},
        {"1: one\n~: none\ntrue: yes", Value(Mapping{{1, "one"}, {Value(), "none"}, {true, "yes"}})},
    };
    for (const Case& c : cases) EXPECT_EQ(load(c.text).root(), c.root) << c.text;
}

TEST(YamlReader, AliasesOfScalarsCopyTheValueAndTakeTheirOwnPlace) {
    const Document doc = load("a: &x 7\nb: [*x, *x]\n");
    EXPECT_EQ(doc.root(), Value(Mapping{{"a", 7}, {"b", List{7, 7}}}));
    EXPECT_EQ(*doc.item_marks(doc.root().as_mapping().at("b")), (std::vector<ItemMarks>{at(1, 4), at(1, 8)}));
}

TEST(YamlReader, EveryRefusalNamesLineAndColumn) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a: 1\nb: 2\na: 3\n", "duplicate key 'a' at line 3, column 1 (first at line 1, column 1)"},
        {"{1: a, 0x1: b}", "duplicate key 1 at line 1, column 8 (first at line 1, column 2)"},
        {"a: 1\n.NaN: 2\n", "key nan at line 2, column 1 is not a number, which equals no key, not even itself"},
        {"a: &n !!float .nan\nb: {*n: 1}\n",
         "key nan at line 2, column 5 is not a number, which equals no key, not even itself"},
        {"a: 1\n---\nb: 2\n", "a second document at line 2, column 1; only one is allowed"},
        {"a: &x [1]\nb: *x\n",
         "alias *x at line 2, column 4 refers to a mapping or sequence; only scalars may be aliased"},
        {"a: &x [*x]\n", "alias *x at line 1, column 8 refers to a mapping or sequence; only scalars may be aliased"},
        {"a: *nope\n", "undefined alias *nope at line 1, column 4"},
        {"? [a]\n: b\n", "a sequence as a mapping key at line 1, column 3; keys must be scalars"},
        {"{{a: 1}: b}", "a mapping as a mapping key at line 1, column 2; keys must be scalars"},
        {"a: b: c\n", "mapping values are not allowed in this context at line 1, column 5"},
        {"a: [1, 2\n",
         "did not find expected ',' or ']' at line 2, column 1 (while parsing a flow sequence that starts at line 1, "
         "column 4)"},
        {"a: \"abc\n",
         "found unexpected end of stream at line 2, column 1 (while scanning a quoted scalar that starts at line 1, "
         "column 4)"},
        {"a: ok\nb: \xFF\n", "invalid leading UTF-8 octet (#xFF) at line 2, column 4"},
        {"a: 1\rb: 2\r\nc: \xFF\n", "invalid leading UTF-8 octet (#xFF) at line 3, column 4"},
        {"a: b\x01\n", "control characters are not allowed (#x1) at line 1, column 5"},
        {"a: !!binary aGk=\n", "unsupported tag tag:yaml.org,2002:binary at line 1, column 4"},
        {"a: !local x\n", "unsupported tag !local at line 1, column 4"},
        {"a: !!set {x}\n", "unsupported tag tag:yaml.org,2002:set at line 1, column 4"},
        {"a: !!int x\n", "'x' is not a valid int at line 1, column 4"},
        {"a: 99999999999999999999\n", "integer 99999999999999999999 beyond the 64-bit range at line 1, column 4"},
        {"%YAML 1.3\n---\na: 1\n", "found incompatible YAML document at line 1, column 1"},
        {std::string(101, '[') + std::string(101, ']'), "nesting deeper than 100 levels at line 1, column 101"},
        {"a: &s xxxxxxxxxxxxxxxxxxxx\nb: [*s, *s]\n",
         "alias *s at line 2, column 9 copies more text than the document holds"},
    };
    for (const Case& c : cases) {
        try {
            load(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_NO_THROW(load("a: 1\n...\n")) << "an explicit end without a second document";
}

TEST(YamlReader, DepthLimitStopsAHugeNestingAtOnce) {
    // The parser's work grows with the square of the nesting; the limit ends it at the first level too many.
    const std::string deep(1'000'000, '[');
    try {
        load(deep, LoadOptions{5});
        FAIL() << "accepted";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.mark(), (Mark{0, 5}));
    }
}

}  // namespace
}  // namespace platform::yaml
