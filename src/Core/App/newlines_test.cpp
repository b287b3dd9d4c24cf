/*
 * Checks which kinds of line end the newline helpers find in a text, how one kind is chosen from a
 * set of them, and the names each kind prints under.
 */
#include "Core/App/newlines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core::app {
namespace {

using T = NewlineType;

// Each case pairs a text with the set of kinds expected in it. A CR right after an LF counts as no
// line end, and so does a CR right after a CR-LF, so "\r\n\r" gives Windows alone.
TEST(Newlines, KindsPresentInAText) {
    struct Case {
        std::string text;
        NewlineTypes types;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"no line end", {}},
        {"a\nb", {T::Unix}},
        {"a\r\nb\r\n", {T::Windows}},
        {"a\rb", {T::Mac}},
        {"\n\r", {}},  // LF followed by CR: none of them
        {"a\n\rb\n\r", {}},
        {"\r\n\r", {T::Windows}},
        {"a\r\nb\n", {T::Unix, T::Windows}},
        {"a\rb\nc\r\n", {T::Mac, T::Unix, T::Windows}},
    };
    // The text is streamed into the failure message so that a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(detect_newline_types(c.text), c.types) << c.text;
}

TEST(Newlines, UniqueKindOrAnErrorListingThemByName) {
    // An empty set gives Universal, while detect_newline gives nothing for a text with no line end
    // at all.
    EXPECT_EQ(unique_newline_type({}), T::Universal);
    EXPECT_EQ(unique_newline_type({T::Mac}), T::Mac);
    EXPECT_EQ(detect_newline("a\r\n"), "\r\n");
    EXPECT_EQ(detect_newline("a"), std::nullopt);
    try {
        // More than one kind throws. The message names the file and lists the kinds in the order
        // Mac, Unix, Windows, whatever order they were passed in.
        unique_newline_type({T::Windows, T::Unix}, "cfg.yaml");
        FAIL() << "nothing thrown";
    } catch (const UnambiguousNewlines& e) {
        EXPECT_STREQ(e.what(), "Unambiguous newlines in cfg.yaml: Unix (LF) and Windows (CR-LF)");
    }
    try {
        detect_newline("a\rb\nc\r\n");
        FAIL() << "nothing thrown";
    } catch (const UnambiguousNewlines& e) {
        EXPECT_STREQ(e.what(), "Unambiguous newlines: Mac (CR), Unix (LF) and Windows (CR-LF)");
    }
}

TEST(Newlines, TextFormsAndDebugForms) {
    EXPECT_EQ(to_string(T::Unix), "Unix (LF)");
    EXPECT_EQ(to_string(T::Windows), "Windows (CR-LF)");
    EXPECT_EQ(to_string(T::Mac), "Mac (CR)");
    EXPECT_EQ(to_string(T::Universal), "Universal");
    EXPECT_EQ(repr(T::Windows), "NewlineType.Windows");
    EXPECT_EQ(newline_text(T::Universal), std::nullopt);
    EXPECT_EQ(newline_description(T::Mac), "CR");
}

}  // namespace
}  // namespace core::app
