/*
 * Runs a table of names and patterns through wildcard_match. The rows cover stars, question marks,
 * sets, ranges and negation, case folding on both sides, a multibyte character and an unclosed
 * bracket. Each row carries a reason, which is printed with the name and the pattern when its row
 * fails.
 */
#include "Core/FileTools/wildcard.hpp"

#include <gtest/gtest.h>

namespace core::filetools {
namespace {

TEST(WildcardTest, Table) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
        const char* why;
    };
    // The "?.txt" row uses two bytes that form one UTF-8 character. "*abd" against "abcabd" first
    // matches a, b and then fails on c, so the star retries from name positions 1, 2 and 3 and
    // succeeds there.
    const Case cases[] = {
        {"anything.txt", "*", true, "star takes all"},
        {"", "*", true, "star takes nothing too"},
        {".hidden", "*", true, "a leading dot is ordinary"},
        {"a.yaml", "*.yaml", true, "suffix"},
        {"a.yaml.bak", "*.yaml", false, "suffix must end the name"},
        {"A.YAML", "*.yaml", true, "case ignored"},
        {"a.yaml", "*.YAML", true, "case ignored in the pattern"},
        {"ab", "a?", true, "question mark takes one"},
        {"a", "a?", false, "question mark needs one"},
        {"\xc3\xa9.txt", "?.txt", true, "one character, not one byte"},
        {"b.txt", "[abc].txt", true, "set"},
        {"B.txt", "[a-c].txt", true, "range, case ignored"},
        {"d.txt", "[a-c].txt", false, "outside the range"},
        {"d.txt", "[!a-c].txt", true, "negated set"},
        {"a.txt", "[!a-c].txt", false, "negated set excludes"},
        {"].txt", "[]].txt", true, "leading ] is in the set"},
        {"-", "[a-]", true, "trailing - is literal"},
        {"[x", "[x", true, "unclosed [ is itself"},
        {"abcabd", "*abd", true, "star backtracks"},
        {"aXbXc", "a*b*c", true, "several stars"},
        {"aXbX", "a*b*c", false, "several stars, no end"},
        {"a*b", "a[*]b", true, "star in a set is literal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcard_match(c.name, c.pattern), c.matches) << c.why << ": " << c.name << " ~ " << c.pattern;
    }
}

}  // namespace
}  // namespace core::filetools
