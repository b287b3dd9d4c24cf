/*
 * Tests for YamlFormatter and the yaml_scalar helpers: exact block output with indentations 4 and
 * 2, flow output with indentation 0 and its 80-column wrapping, and scalar spellings under each
 * quoting setting. They also cover a table of texts that may or may not be written plain,
 * end-of-line comments from CommentedMap and CommentedSeq, and the errors for values that cannot
 * be written. dump_with_yaml_formatter is used where the final line break is not part of the
 * expectation.
 */
#include "Core/Yaml/yaml_formatter.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/App/confidential.hpp"
#include "Core/Yaml/commented.hpp"
#include "Core/Yaml/yaml_scalar.hpp"

using namespace platform;
using namespace core::yaml;

namespace {

// An object with neither a mapping nor a sequence view, so the writer has no form for it; its
// class_name and repr appear in the error text.
struct Thing : Object {
    std::string class_name() const override { return "Test.Thing"; }
    std::string repr() const override { return "Thing(1)"; }
};

// Keys are listed out of alphabetical order, and the expected outputs keep this order.
const Value LOGGING = Mapping{
    {"version", 1},
    {"root", Mapping{{"level", "INFO"}, {"handlers", List{"console"}}}},
    {"handlers", Mapping{{"console", Mapping{{"class", "logging.StreamHandler"}, {"stream", "ext://sys.stdout"}}}}},
};

}  // namespace

TEST(YamlFormatter, BlockStyleIndentFour) {
    // dumps keeps the final line break. Every text value is single-quoted because quote_values
    // defaults to true, and the number is not.
    EXPECT_EQ(YamlFormatter().dumps(LOGGING),
              "version: 1\n"
              "root:\n"
              "    level: 'INFO'\n"
              "    handlers:\n"
              "        - 'console'\n"
              "handlers:\n"
              "    console:\n"
              "        class: 'logging.StreamHandler'\n"
              "        stream: 'ext://sys.stdout'\n");

    // Containers inside sequences start on the line after their dash, at the item's text column.
    const Value nested = Mapping{{"items", List{Mapping{{"a", 1}, {"b", "x"}}, List{1, Tuple{{2}}}, List{}, Mapping{}}},
                                 {"empty", Mapping{}}};
    // With indentation 4: dashes at 4, the item mapping's keys at 6, the nested list's dashes at
    // 10, and the tuple's dashes at 16. Empty containers stay on their dash or key line.
    EXPECT_EQ(dump_with_yaml_formatter(nested),
              "items:\n"
              "    -\n"
              "      a: 1\n"
              "      b: 'x'\n"
              "    -\n"
              "          - 1\n"
              "          -\n"
              "                - 2\n"
              "    - []\n"
              "    - {}\n"
              "empty: {}");
    // With indentation 2, the top dashes are at 2 and the nested ones at 2 + 2 + 2 = 6.
    EXPECT_EQ(dump_with_yaml_formatter(List{"a", List{"b"}}, 2),
              "  - 'a'\n"
              "  -\n"
              "      - 'b'");
}

TEST(YamlFormatter, FlowStyleIndentZero) {
    // The line breaks after the comma once it is past column 80. The continuation is indented 6:
    // the stream entry is three flow mappings deep, at 2 columns each.
    EXPECT_EQ(dump_with_yaml_formatter(LOGGING, 0),
              "{version: 1, root: {level: 'INFO', handlers: ['console']}, handlers: {console: {class: "
              "'logging.StreamHandler',\n"
              "      stream: 'ext://sys.stdout'}}}");
    // A single-entry mapping inside a flow sequence keeps its braces.
    EXPECT_EQ(dump_with_yaml_formatter(List{Mapping{{"c", "d"}}, "e", List{}, Mapping{}}, 0, false, false),
              "[{c: d}, e, [], {}]");
    // quote_values is off, yet texts holding ',', ':' or brackets are single-quoted because they
    // cannot be plain inside a flow collection.
    EXPECT_EQ(dump_with_yaml_formatter(List{"a,b", "x:y", "[z]"}, 0, false, false), "['a,b', 'x:y', '[z]']");
}

TEST(YamlFormatter, ScalarsAndQuoting) {
    // The key 1 is an integer; Path and Decimal values are written as texts.
    const Value data = Mapping{{"path", Path("dir/f.txt")},
                               {"dec", Decimal("1.10")},
                               {"f", 1.5},
                               {"big", 1e20},
                               {"inf", -INFINITY},
                               {"t", true},
                               {"n", Value()},
                               {"i", -3},
                               {1, "one"},
                               {"it's", "it's"},
                               {"nl", "a\nb"}};
    // Path's text form is taken from Path::string() rather than written out. "1.10" is quoted
    // because it reads as a number, and "a\nb" is double-quoted because a line break is not
    // single-quote safe.
    EXPECT_EQ(dump_with_yaml_formatter(data), "path: '" + Path("dir/f.txt").string() +
                                                  "'\n"
                                                  "dec: '1.10'\n"
                                                  "f: 1.5\n"
                                                  "big: 1.0e+20\n"
                                                  "inf: -.inf\n"
                                                  "t: true\n"
                                                  "n: null\n"
                                                  "i: -3\n"
                                                  "1: 'one'\n"
                                                  "it's: 'it''s'\n"
                                                  "nl: \"a\\nb\"");
    // Keys quoted, values plain: the integer key stays bare, the quote in it's is doubled only as
    // a key, "1.10" is still quoted since it resolves to a non-text, and "a\nb" stays
    // double-quoted.
    EXPECT_EQ(dump_with_yaml_formatter(data, std::nullopt, true, false), "'path': " + Path("dir/f.txt").string() +
                                                                             "\n"
                                                                             "'dec': '1.10'\n"
                                                                             "'f': 1.5\n"
                                                                             "'big': 1.0e+20\n"
                                                                             "'inf': -.inf\n"
                                                                             "'t': true\n"
                                                                             "'n': null\n"
                                                                             "'i': -3\n"
                                                                             "1: one\n"
                                                                             "'it''s': it's\n"
                                                                             "'nl': \"a\\nb\"");
}

TEST(YamlScalar, PlainOnlyWhenReadBackAsTheSameText) {
    // block and flow are the expected is_plain_safe results with flow false and true.
    struct Case {
        const char* text;
        bool block, flow;
    };
    // Rejected: texts a reader resolves to null, bool, number, timestamp or merge key, and texts
    // with indicators, edge blanks, tabs or breaks. Near misses such as "1e", "0x", "1.2.3" and
    // "2001-12" stay plain; "10:61" is plain only in block context.
    const Case cases[] = {
        {"INFO", true, true},
        {"ext://x", true, false},
        {"-x", true, true},
        {"caf\xC3\xA9", true, true},
        {"a b", true, true},
        {"it's", true, true},
        {"", false, false},
        {"yes", false, false},
        {"Off", false, false},
        {"null", false, false},
        {"~", false, false},
        {"1.10", false, false},
        {"0o17", false, false},
        {"0x1F", false, false},
        {"017", false, false},
        {"1_000", false, false},
        {"1:20", false, false},
        {".inf", false, false},
        {"1e3", false, false},
        {"2001-12-14", false, false},
        {"2001-12-14 21:59:43.10 -5", false, false},
        {"<<", false, false},
        {"- x", false, false},
        {"-", false, false},
        {"a: b", false, false},
        {"a:", false, false},
        {"x #y", false, false},
        {"#x", false, false},
        {"@x", false, false},
        {"*a", false, false},
        {"&a", false, false},
        {"!t", false, false},
        {"|", false, false},
        {">", false, false},
        {"%x", false, false},
        {"`x", false, false},
        {"'q", false, false},
        {"\"q", false, false},
        {" lead", false, false},
        {"trail ", false, false},
        {"---", false, false},
        {"...x", false, false},
        {"a\tb", false, false},
        {"a\nb", false, false},
        {"[x", false, false},
        {"{x", false, false},
        {"a,b", true, false},
        {"a]", true, false},
        {"0b101", false, false},
        {"-0x1F", false, false},
        {"+.inf", false, false},
        {"-1_000.5e-3", false, false},
        {"1.", false, false},
        {".5", false, false},
        {"12:30:45.5", false, false},
        {"2001-12-14T21:59:43Z", false, false},
        {".NaN", false, false},
        {"1.2.3", true, true},
        {"e5", true, true},
        {"0x", true, true},
        {"1e", true, true},
        {"10:61", true, false},
        {"2001-12", true, true},
        {"nope", true, true},
        {"n", true, true},
        {"Nan", true, true},
    };
    // Long texts are checked without recursion.
    EXPECT_FALSE(is_plain_safe(std::string(200000, '7'), false));
    // The numeric scan stops at the final x, so this long text is plain.
    EXPECT_TRUE(is_plain_safe(std::string(200000, '7') + "x", false));
    for (const auto& c : cases) {
        EXPECT_EQ(is_plain_safe(c.text, false), c.block) << c.text;
        EXPECT_EQ(is_plain_safe(c.text, true), c.flow) << c.text;
    }
    EXPECT_EQ(double_quoted("a\"\\\x01\t\xE2\x80\xA8\xC2\x85\xEF\xBB\xBF"), "\"a\\\"\\\\\\x01\\t\\L\\N\\uFEFF\"");
    EXPECT_EQ(quoted_style("a'b"), "'a''b'");
    // An invalid UTF-8 byte gives nullopt, which scalar() turns into RepresentError.
    EXPECT_EQ(default_style("\xff", false), std::nullopt);
}

TEST(YamlFormatter, CommentsAtLineEnds) {
    // CommentedSeq comments are keyed by index, CommentedMap comments by key.
    auto seq = std::make_shared<CommentedSeq>(std::vector<Value>{"console", "file"});
    seq->add_eol_comment(0, "from x.yaml:3:5");
    auto root_map = std::make_shared<CommentedMap>(Mapping{{"level", "INFO"}, {"handlers", Value(seq)}, {"n", 2}});
    root_map->add_eol_comment("level", "by default");
    // A comment that already begins with '#' gets no second marker, as the expected "handlers:  #
    // list" shows.
    root_map->add_eol_comment("handlers", "# list");
    const Value doc = Mapping{{"root", Value(root_map)}};
    // The handlers comment sits on the "handlers:" line, before the nested items; "file" has no
    // comment.
    EXPECT_EQ(dump_with_yaml_formatter(doc),
              "root:\n"
              "    level: 'INFO'  # by default\n"
              "    handlers:  # list\n"
              "        - 'console'  # from x.yaml:3:5\n"
              "        - 'file'\n"
              "    n: 2");

    EXPECT_EQ(eol_comment_text("by default"), " # by default");
    EXPECT_EQ(eol_comment_text("#x"), " #x");
    // The result starts with a line break, so write_comment puts no blank before such a comment.
    EXPECT_EQ(eol_comment_text("# \nnext"), "\n\nnext");

    // A rebuilt commented mapping keeps the comments of the keys it still has.
    const auto rebuilt =
        std::dynamic_pointer_cast<const CommentedMap>(root_map->rebuild_mapping(Mapping{{"level", 1}}));
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_NE(rebuilt->eol_comment("level"), nullptr);
    EXPECT_EQ(*rebuilt->eol_comment("level"), " # by default");
    EXPECT_EQ(rebuilt->eol_comment("handlers"), nullptr);
}

TEST(YamlFormatter, UnrepresentableValues) {
    try {
        YamlFormatter().dumps(Mapping{{"x", Value(std::make_shared<Thing>())}});
        FAIL();
    } catch (const RepresentError& e) {
        // The message joins class_name and repr.
        EXPECT_STREQ(e.what(), "Cannot represent Test.Thing object: Thing(1)");
    }
    try {
        YamlFormatter().dumps(List{core::app::confidential_str("pw")});
        FAIL();
    } catch (const RepresentError& e) {
        // The message shows the masked form from hide_confidential, not the secret.
        EXPECT_STREQ(e.what(), "Cannot represent Core.App.confidential.ConfidentialStr object: '********'");
    }
    // Invalid UTF-8 in a text throws instead of being written.
    EXPECT_THROW(YamlFormatter().dumps(List{"bad\xff"}), RepresentError);
    EXPECT_THROW(YamlFormatter(-1), std::invalid_argument);
    Value deep = List{1};
    // 1501 nested lists pass the 1000-level limit in both block (indentation 4) and flow
    // (indentation 0) style, so both paths throw.
    for (int i = 0; i < 1500; ++i) deep = List{deep};
    EXPECT_THROW(YamlFormatter().dumps(deep), RepresentError);
    EXPECT_THROW(YamlFormatter(0).dumps(deep), RepresentError);
}
