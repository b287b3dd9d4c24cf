/*
 * Tests parse_user_yaml: the value and places of a parsed document, the null root of an empty
 * document, and how refusals reach the caller. A duplicate key and a binary file each arrive as
 * UserError "while parsing YAML", with the reader's message as a nested UserValueError.
 */
#include "Core/App/user_yaml.hpp"

#include <gtest/gtest.h>

#include "Core/App/user_text_file.hpp"
#include "Core/errors.hpp"
#include "support/temp_dir.hpp"

namespace core::app {
namespace {

TEST(ParseUserYaml, DocumentWithPlaces) {
    const platform::yaml::Document doc = parse_user_yaml("a: 1\nb: [x]\n");
    EXPECT_EQ(doc.root(), platform::Value(platform::Mapping{{"a", 1}, {"b", platform::List{"x"}}}));
    ASSERT_NE(doc.item_marks(doc.root()), nullptr);
    // Entry 1 of the root's marks belongs to `b`, whose value `[x]` is on the second line at the
    // fourth character. The Mark {1, 3} shows that marks count from zero, while the messages count
    // from one.
    EXPECT_EQ((*doc.item_marks(doc.root()))[1].value, (platform::yaml::Mark{1, 3}));
    EXPECT_TRUE(parse_user_yaml("").root().is_null());
}

TEST(ParseUserYaml, RefusalIsAUserValueErrorInsideParsingYaml) {
    try {
        parse_user_yaml("a: 1\na: 2\n");
        FAIL() << "nothing thrown";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "while parsing YAML");
        try {
            // rethrow_if_nested throws the nested cause and simply returns when there is none, so
            // reaching the next line means no cause was attached.
            std::rethrow_if_nested(e);
            FAIL() << "no cause";
        } catch (const UserValueError& cause) {
            EXPECT_STREQ(cause.what(), "duplicate key 'a' at line 2, column 1 (first at line 1, column 1)");
        }
    }
}

TEST(ParseUserYaml, ABinaryFileEndsInAUserErrorWithItsPlace) {
    // The start of an executable: all bytes below 80, so it decodes as ASCII full of control characters.
    const ::test_support::TempDir dir;
    // The explicit length of 20 keeps the embedded NUL bytes. The letter after \x7F is written as
    // \x45 because a letter that is a hex digit would merge with the escape.
    const std::string elf("\x7F\x45LF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0", 20);
    try {
        parse_user_yaml(read_user_text_file(dir.write("program.yaml", elf)));
        FAIL() << "nothing thrown";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "while parsing YAML");
        try {
            std::rethrow_if_nested(e);
        } catch (const UserValueError& cause) {
            EXPECT_STREQ(cause.what(), "control characters are not allowed (#x7F) at line 1, column 1");
        }
    }
}

}  // namespace
}  // namespace core::app
