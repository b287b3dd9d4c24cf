#include "Platform/Text/placeholders.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using platform::text::fill_placeholders;
using platform::text::PlaceholderError;

namespace {

std::string fill(std::string_view text) {
    const std::map<std::string, std::string> values{{"HOME", "C:\\Users\\u"}, {"a_1", "A"}, {"Z", "$z"}};
    return fill_placeholders(text, [&](const std::string& name) { return values.at(name); });
}

}  // namespace

TEST(FillPlaceholders, Replacements) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"${HOME}\\x", "C:\\Users\\u\\x"},
        {"$HOME/x", "C:\\Users\\u/x"},
        {"$$HOME", "$HOME"},           // a doubled dollar is one dollar, not a placeholder
        {"$$$HOME", "$C:\\Users\\u"},  // ... and what follows it is read afresh
        {"$a_1.b", "A.b"},             // names run as long as they can
        {"${a_1}b", "Ab"},             // braces end a name early
        {"$Z$Z", "$z$z"},              // values are not read as templates
        {"no dollar", "no dollar"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fill(c.text), c.expected) << c.text;
    // A name that has no value fails with the lookup's own error.
    EXPECT_THROW(fill("${NOPE}"), std::out_of_range);
}

TEST(FillPlaceholders, StrayDollarNamesItsLineAndColumn) {
    struct Case {
        const char* text;
        std::size_t line, column;
    };
    const Case cases[] = {
        {"$", 1, 1},               // alone at the end
        {"ab $1", 1, 4},           // a name cannot begin with a digit
        {"x\n\xc5\x82${}", 2, 2},  // columns count code points, lines feeds
        {"${HOME", 1, 1},          // an unclosed brace
        {"${HOME-x}", 1, 1},       // a brace around no name
        {"a$ b", 1, 2},
    };
    for (const Case& c : cases) {
        try {
            fill(c.text);
            ADD_FAILURE() << c.text;
        } catch (const PlaceholderError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.column(), c.column) << c.text;
            EXPECT_NE(
                std::string(e.what()).find("line " + std::to_string(c.line) + ", column " + std::to_string(c.column)),
                std::string::npos)
                << e.what();
        }
    }
}
