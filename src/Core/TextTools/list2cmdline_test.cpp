/*
 * Checks list2cmdline against a table covering quoting by space, tab or emptiness, escaped quotes
 * and the backslashes before them, trailing and inner backslashes, line feeds and non-text values,
 * and once through the span-of-strings overload.
 */
#include "Core/TextTools/list2cmdline.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace core::texttools {
namespace {

TEST(List2Cmdline, MicrosoftRuntimeQuoting) {
    struct Case {
        const char* why;
        platform::List items;
        std::string expected;
    };
    // Fifth case, read past the C++ escapes: the item a\\"b has two backslashes before a quote,
    // which become four followed by \", giving a\\\\\"b.
    const Case cases[] = {
        {"space quotes the item", {"a b", "c"}, "\"a b\" c"},
        {"tab quotes the item", {"a\tb"}, "\"a\tb\""},
        {"empty item", {"", "x"}, "\"\" x"},
        {"quote escaped", {"a\"b"}, "a\\\"b"},
        {"backslashes before a quote doubled", {"a\\\\\"b"}, "a\\\\\\\\\\\"b"},
        {"trailing backslash of an unquoted item stays", {"q\\"}, "q\\"},
        {"trailing backslash of a quoted item doubled", {"a\\ b\\"}, "\"a\\ b\\\\\""},
        {"inner backslashes stay", {"C:\\dir\\f"}, "C:\\dir\\f"},
        {"line feed becomes backslash n, unquoted", {"a\nb"}, "a\\nb"},
        {"non-text values by text form", {1, platform::Path("x y")}, "1 \"x y\""},
        {"no items", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(list2cmdline(c.items), c.expected) << c.why;
    const std::vector<std::string> args{"prog", "two words"};
    EXPECT_EQ(list2cmdline(args), "prog \"two words\"");
}

}  // namespace
}  // namespace core::texttools
