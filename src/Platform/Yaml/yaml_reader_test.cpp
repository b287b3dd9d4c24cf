/*
 * Tests the YAML reader through `load` and the `Document` it returns: each test loads a text, then
 * compares the root with a `Value` built by hand and the item marks with vectors built by `at`.
 * Case tables are run in a loop, and each expectation streams its text or reason, so a failure
 * names the case it came from. Expected marks count lines and columns from 0, while `LoadError`
 * messages count them from 1. The last tests drive the alias-copy and depth limits, checking the
 * message or the mark where loading stops.
 */
#include "Platform/Yaml/yaml_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::yaml {
namespace {

// Expected marks of a mapping entry, key place first and value place second, both from 0.
ItemMarks at(std::uint32_t key_line, std::uint32_t key_column, std::uint32_t value_line, std::uint32_t value_column) {
    return {{key_line, key_column}, {value_line, value_column}};
}
// A sequence element has one place, which fills both the key and value of its marks.
ItemMarks at(std::uint32_t line, std::uint32_t column) { return at(line, column, line, column); }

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
    // The document's value is the top mapping, whose place is its first key.
    EXPECT_EQ(doc.root_mark(), (Mark{0, 0}));

    const Mapping& top = root.as_mapping();
    const Value& nested = top.at("nested");
    const Value& flow = top.at("flow");
    using Marks = std::vector<ItemMarks>;
    ASSERT_NE(doc.item_marks(root), nullptr);
    // A mapping's place is its first key, a block sequence's its first "-", a flow one's its bracket.
    EXPECT_EQ(*doc.item_marks(root), (Marks{at(0, 0, 0, 6), at(1, 0, 1, 7), at(2, 0, 3, 2), at(8, 0, 8, 6)}));
    // "  empty:" is eight code points long, so the null value's column 8 lies just past the colon,
    // at the end of the line.
    EXPECT_EQ(*doc.item_marks(nested), (Marks{at(3, 2, 4, 4), at(7, 2, 7, 8)}))
        << "an empty value sits after its colon";
    // "a" and the quoted "1" both begin at column 6, after "    - "; the empty element sits at
    // column 5, just after its "-".
    EXPECT_EQ(*doc.item_marks(nested.as_mapping().at("list")), (Marks{at(4, 6), at(5, 6), at(6, 5)}));
    // In "flow: {x: 0x10, y: [true, ~]}" the x is at 7, 0x10 at 10, y at 16 and "[" at 19.
    EXPECT_EQ(*doc.item_marks(flow), (Marks{at(8, 7, 8, 10), at(8, 16, 8, 19)}));
    EXPECT_EQ(*doc.item_marks(flow.as_mapping().at("y")), (Marks{at(8, 20), at(8, 26)}));
}

TEST(YamlReader, PlacesAreFoundThroughUnchangedCopiesOnly) {
    const Document doc = load(SAMPLE);
    const Value copy = doc.root();
    // Pointers are compared, so the copy must reach the very vector the original does, not an
    // equal one.
    EXPECT_EQ(doc.item_marks(copy), doc.item_marks(doc.root()));
    Value changed = doc.root();
    changed.as_mapping_mut().set("added", 1);
    EXPECT_EQ(doc.item_marks(changed), nullptr) << "a changed copy is a new container";
    EXPECT_NE(doc.item_marks(doc.root()), nullptr) << "and the document's own is untouched";
    // Lookup goes by which container it is, so a mapping built equal in content finds nothing.
    EXPECT_EQ(doc.item_marks(Value(Mapping{{"name", "demo"}})), nullptr) << "an equal mapping is not the same one";
    // A scalar is no mapping or sequence, so it has no item marks.
    EXPECT_EQ(doc.item_marks(Value("name")), nullptr);
}

TEST(YamlReader, ScalarsAndEmptyDocuments) {
    struct Case {
        const char* text;
        Value root;
    };
    // A quoted or "!!str" or "!" tagged scalar stays text, "!!float 1" becomes a double, a literal
    // block keeps its last line break, a "%YAML 1.2" directive is accepted, and keys may be
    // integer, null or boolean scalars.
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

TEST(YamlReader, AliasesCopyTheAnchoredValueWithThePlacesWhereItWasWritten) {
    const Document doc = load(
        "defaults: &d {level: INFO, stream: err}\n"
        "list: &l [1, two]\n"
        "a: *d\n"
        "b: [*l, *d]\n"
        "c: &x 7\n"
        "d: *x\n");
    const Value defaults(Mapping{{"level", "INFO"}, {"stream", "err"}});
    const Value list(List{1, "two"});
    EXPECT_EQ(
        doc.root(),
        Value(Mapping{
            {"defaults", defaults}, {"list", list}, {"a", defaults}, {"b", List{list, defaults}}, {"c", 7}, {"d", 7}}));
    using Marks = std::vector<ItemMarks>;
    const Mapping& root = doc.root().as_mapping();
    // An alias's value takes the anchored node's place: "a: *d" has key (2, 0) but value (0, 10),
    // the "&d" anchor, and "d: *x" has the "&x" at (4, 3).
    EXPECT_EQ(*doc.item_marks(doc.root()),
              (Marks{at(0, 0, 0, 10), at(1, 0, 1, 6), at(2, 0, 0, 10), at(3, 0, 3, 3), at(4, 0, 4, 3), at(5, 0, 4, 3)}))
        << "an alias's value is placed where the anchored node was written";
    const Marks written{at(0, 14, 0, 21), at(0, 27, 0, 35)};
    EXPECT_EQ(*doc.item_marks(root.at("defaults")), written);
    // The aliased mapping is the anchored container itself, so it finds the same marks.
    EXPECT_EQ(*doc.item_marks(root.at("a")), written) << "so are the items of an aliased mapping";
    // The elements "*l" and "*d" are placed at the anchors "&l" (1, 6) and "&d" (0, 10).
    EXPECT_EQ(*doc.item_marks(root.at("b")), (Marks{at(1, 6), at(0, 10)}));
    EXPECT_EQ(*doc.item_marks(root.at("b").as_list().at(0)), (Marks{at(1, 10), at(1, 13)}));
}

TEST(YamlReader, MergeKeysTakeInTheEntriesOfMappingsWhereTheyStand) {
    const std::string anchors = "base: &base {a: 1, b: 2}\nother: &other {b: 3, c: 4}\n";
    struct Case {
        const char* mapping;
        Mapping expected;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"{<<: *base, b: 9}", {{"a", 1}, {"b", 9}}, "a key of the mapping's own wins, written after"},
        {"{b: 9, <<: *base}", {{"b", 9}, {"a", 1}}, "or before"},
        {"{<<: [*base, *other]}", {{"a", 1}, {"b", 2}, {"c", 4}}, "an earlier mapping wins over a later one"},
        {"{x: 0, <<: [*other, *base], y: 5}",
         {{"x", 0}, {"b", 3}, {"c", 4}, {"a", 1}, {"y", 5}},
         "merged entries stand where the merge key does"},
        {"{<<: {z: 1}, z: 2}", {{"z", 2}}, "a mapping written in place"},
        {"{'<<': *base}", {{"<<", Mapping{{"a", 1}, {"b", 2}}}}, "a quoted << is an ordinary key"},
        {"{<<: []}", {}, "an empty list merges nothing"},
    };
    for (const Case& c : cases) {
        const Document doc = load(anchors + "m: " + c.mapping + "\n");
        const Value& m = doc.root().as_mapping().at("m");
        EXPECT_EQ(m, Value(c.expected)) << c.why;
        // A mapping built by merging still has marks of its own in the document.
        ASSERT_NE(doc.item_marks(m), nullptr) << c.why;
    }

    // Merged entries keep the places where they were written; a nested merge has been applied.
    const Document doc = load(anchors + "deep: &deep {<<: *other, d: 5}\nm:\n  <<: [*deep, *base]\n  a: 0\n");
    const Value& m = doc.root().as_mapping().at("m");
    EXPECT_EQ(m, Value(Mapping{{"b", 3}, {"c", 4}, {"d", 5}, {"a", 0}}));
    EXPECT_EQ(*doc.item_marks(m),
              (std::vector<ItemMarks>{at(1, 15, 1, 18), at(1, 21, 1, 24), at(2, 25, 2, 28), at(5, 2, 5, 5)}));
}

TEST(YamlReader, EveryRefusalNamesLineAndColumn) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The second case shows keys compared after resolution: "0x1" equals 1. Two "<<" keys are
    // refused as duplicates like any others.
    const std::vector<Case> cases = {
        {"a: 1\nb: 2\na: 3\n", "duplicate key 'a' at line 3, column 1 (first at line 1, column 1)"},
        {"{1: a, 0x1: b}", "duplicate key 1 at line 1, column 8 (first at line 1, column 2)"},
        {"a: 1\n.NaN: 2\n", "key nan at line 2, column 1 is not a number, which equals no key, not even itself"},
        {"a: &n !!float .nan\nb: {*n: 1}\n",
         "key nan at line 2, column 5 is not a number, which equals no key, not even itself"},
        {"a: 1\n---\nb: 2\n", "a second document at line 2, column 1; only one is allowed"},
        {"a: &x [*x]\n", "alias *x at line 1, column 8 refers to a mapping or sequence that holds it"},
        {"a: &x {b: {c: *x}}\n", "alias *x at line 1, column 15 refers to a mapping or sequence that holds it"},
        {"a: {<<: 1}\n",
         "merge key << at line 1, column 5 takes a mapping or a list of mappings, not a number at line 1, column 9"},
        {"a: &m {x: 1}\nb: {<<: [*m, [1]]}\n",
         "merge key << at line 2, column 5 takes a mapping or a list of mappings, not a list at line 2, column 14"},
        {"b:\n  <<:\n  c: 1\n",
         "merge key << at line 2, column 3 takes a mapping or a list of mappings, not null at line 2, column 6"},
        {"a: {<<: {}, <<: {}}\n", "duplicate key << at line 1, column 13 (first at line 1, column 5)"},
        {"a: *nope\n", "undefined alias *nope at line 1, column 4"},
        {"? [a]\n: b\n", "a sequence as a mapping key at line 1, column 3; keys must be scalars"},
        {"{{a: 1}: b}", "a mapping as a mapping key at line 1, column 2; keys must be scalars"},
        {"a: &m {x: 1}\n? *m\n: 1\n", "a mapping as a mapping key at line 2, column 3; keys must be scalars"},
        // Found by fuzzing: in a flow sequence "*s:" is a mapping of one entry whose key is the alias.
        {"a: &s [1]\nb: [*s: 1]\n", "a sequence as a mapping key at line 2, column 5; keys must be scalars"},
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
    // Every text must throw, and the exact `what()` text is compared.
    for (const Case& c : cases) {
        try {
            load(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // "..." ends the document without beginning a second one.
    EXPECT_NO_THROW(load("a: 1\n...\n")) << "an explicit end without a second document";
}

TEST(YamlReader, AliasesCopyNoMoreThanTheTextHoldsNorNestDeeperThanTheLimit) {
    // Each level holds nine aliases of the one before, so the copies grow nine times a level: the
    // first level's fit in the text, the first alias of the second level's would not.
    std::string laughs = "l0: &l0 [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    // Builds lines l1 to l8, each an anchored list of nine aliases of the anchor on the line
    // before.
    for (int level = 1; level < 9; ++level) {
        const std::string before = "*l" + std::to_string(level - 1);
        laughs += "l" + std::to_string(level) + ": &l" + std::to_string(level) + " [" + before;
        for (int i = 1; i < 9; ++i) laughs += ", " + before;
        laughs += "]\n";
    }
    try {
        load(laughs);
        FAIL() << "accepted";
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()), "alias *l1 at line 3, column 10 copies more text than the document holds");
    }

    // Levels: the top mapping, b's list, the aliased outer list of a, then its inner list; four in
    // all, so aliased containers count toward the depth.
    const std::string nested = "a: &a [[1]]\nb: [*a]\n";
    EXPECT_NO_THROW(load(nested, LoadOptions{4}));
    try {
        load(nested, LoadOptions{3});
        FAIL() << "accepted";
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()), "nesting deeper than 3 levels at line 2, column 5");
    }
}

TEST(YamlReader, DepthLimitStopsAHugeNestingAtOnce) {
    // The parser's work grows with the square of the nesting; the limit ends it at the first level too many.
    const std::string deep(1'000'000, '[');
    try {
        load(deep, LoadOptions{5});
        FAIL() << "accepted";
    } catch (const LoadError& e) {
        // The mark counts from 0: column 5 is the sixth "[", the first level beyond a limit of 5.
        EXPECT_EQ(e.mark(), (Mark{0, 5}));
    }
}

}  // namespace
}  // namespace platform::yaml
