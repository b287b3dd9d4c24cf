#include "Core/App/user_yaml.hpp"

#include <gtest/gtest.h>

#include "Core/errors.hpp"

namespace core::app {
namespace {

TEST(ParseUserYaml, DocumentWithPlaces) {
    const platform::yaml::Document doc = parse_user_yaml("a: 1\nb: [x]\n");
    EXPECT_EQ(doc.root(), platform::Value(platform::Mapping{{"a", 1}, {"b", platform::List{"x"}}}));
    ASSERT_NE(doc.item_marks(doc.root()), nullptr);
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
            std::rethrow_if_nested(e);
            FAIL() << "no cause";
        } catch (const UserValueError& cause) {
            EXPECT_STREQ(cause.what(), "duplicate key 'a' at line 2, column 1 (first at line 1, column 1)");
        }
    }
}

}  // namespace
}  // namespace core::app
