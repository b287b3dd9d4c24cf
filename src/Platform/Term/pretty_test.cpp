/*
 * Checks pretty_repr layout against Value::repr when everything fits and against exact spread
 * forms at narrow widths, and checks pretty_spans highlighting by rendering its runs with the
 * default theme.
 */
#include "Platform/Term/pretty.hpp"

#include <gtest/gtest.h>

namespace platform::term {
namespace {

Value sample() {
    // The nested list and one-item tuple exercise inner spreading and the tuple's trailing comma.
    Mapping inner{{"x", List{1, 2, 3}}, {"y", Tuple{{Value("only")}}}};
    return Mapping{{"name", "a long enough text"}, {"flag", true}, {"none", Value()}, {"inner", inner}};
}

TEST(Pretty, FitsOnOneLineLikeRepr) {
    const Value v = sample();
    EXPECT_EQ(pretty_repr(v, {.width = 200}), v.repr());
    // Even at width 1, an empty list and a text stay on one line.
    EXPECT_EQ(pretty_repr(List{}, {.width = 1}), "[]");
    EXPECT_EQ(pretty_repr("a'b", {.width = 1}), "\"a'b\"");
}

TEST(Pretty, SpreadsWhatDoesNotFit) {
    EXPECT_EQ(pretty_repr(sample(), {.width = 50}),
              "{\n"
              "    'name': 'a long enough text',\n"
              "    'flag': True,\n"
              "    'none': None,\n"
              "    'inner': {'x': [1, 2, 3], 'y': ('only',)}\n"
              "}");
    // At width 20 the inner mapping no longer fits either and spreads one level deeper.
    EXPECT_EQ(pretty_repr(sample(), {.width = 20, .indent_size = 2}),
              "{\n"
              "  'name': 'a long enough text',\n"
              "  'flag': True,\n"
              "  'none': None,\n"
              "  'inner': {\n"
              "    'x': [1, 2, 3],\n"
              "    'y': ('only',)\n"
              "  }\n"
              "}");
    EXPECT_EQ(pretty_repr(Tuple{{Value("abcdef")}}, {.width = 5}), "(\n    'abcdef',\n)");
}

TEST(Pretty, HighlightsTokensWithTheTheme) {
    const auto spans = pretty_spans(Mapping{{"k", List{1, true, Value()}}}, {}, Theme::defaults(), true);
    const std::string text = render_spans(spans);
    EXPECT_EQ(text,
              "\x1b[1m{\x1b[0m\x1b[32m'k'\x1b[0m: \x1b[1m[\x1b[0m\x1b[1;36m1\x1b[0m, \x1b[3;92mTrue\x1b[0m, "
              "\x1b[3;35mNone\x1b[0m\x1b[1m]}\x1b[0m");
    // With highlight off no escape sequences appear.
    EXPECT_EQ(render_spans(pretty_spans(List{1}, {}, Theme::defaults(), false)), "[1]");
}

}  // namespace
}  // namespace platform::term
