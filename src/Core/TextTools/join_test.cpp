/*
 * Checks join and join_str with and without a last separator, over empty, single and mixed-value
 * lists, and the forms noun_count_form and make_plural give for counts 1, 0, -1 and 2.
 */
#include "Core/TextTools/join.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace core::texttools {
namespace {

TEST(Join, LastSeparator) {
    EXPECT_EQ(join(", ", platform::List{}, " and "), "");
    EXPECT_EQ(join(", ", {"x"}, " and "), "x");
    EXPECT_EQ(join(", ", {"x", "y"}, " and "), "x and y");
    EXPECT_EQ(join(", ", {"a", "b", "c"}, " and "), "a, b and c");
    EXPECT_EQ(join(", ", {"a", "b", "c"}), "a, b, c");
    // Items go through their text forms: the int 1, the float 2.5 and an empty Value give "1",
    // "2.5" and "None", joined by "" except "|" before the last.
    EXPECT_EQ(join("", {1, 2.5, platform::Value()}, "|"), "12.5|None");
    const std::vector<std::string> words{"a", "b", "c"};
    EXPECT_EQ(join_str(",", words, " or "), "a,b or c");
    EXPECT_EQ(join(", ", std::vector<std::string>{}), "");
}

TEST(NounCountForm, Table) {
    EXPECT_EQ(noun_count_form(1, "file"), "file");
    EXPECT_EQ(noun_count_form(0, "file"), "files");
    EXPECT_EQ(noun_count_form(-1, "file"), "files");
    EXPECT_EQ(noun_count_form(2, "entry"), "entries");
    EXPECT_EQ(noun_count_form(2, "child", "children"), "children");
    EXPECT_EQ(noun_count_form(1, "child", "children"), "child");
    EXPECT_EQ(make_plural("day"), "daies");
    EXPECT_EQ(make_plural("y"), "ies");
    EXPECT_EQ(make_plural(""), "s");
}

}  // namespace
}  // namespace core::texttools
