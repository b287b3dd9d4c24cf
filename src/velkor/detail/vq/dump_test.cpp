/*
 * Checks the exact JSON layout under a two-space prefix, and the YAML prefixing and trimming,
 * using a mapping that holds non-ASCII text.
 */
#include "velkor/detail/vq/dump.hpp"

#include <gtest/gtest.h>

namespace vq {
namespace {

platform::Value sample() {
    return platform::Value(platform::Mapping{
        {platform::Value("name"), platform::Value("Grüße")},
        {platform::Value("files"), platform::Value(platform::List{platform::Value(1), platform::Value(2)})}});
}

TEST(Dump, JsonIsIndentedByFourAndPrefixed) {
    EXPECT_EQ(dump_json(sample(), "  "),
              "  {\n      \"name\": \"Grüße\",\n      \"files\": [\n          1,\n          2\n      ]\n  }");
}

TEST(Dump, YamlHasNoTrailingWhitespaceAndIsPrefixed) {
    const std::string text = dump_yaml(sample(), "> ");
    EXPECT_TRUE(text.starts_with("> name: ")) << text;
    EXPECT_FALSE(text.ends_with("\n"));
    EXPECT_NE(text.find("Grüße"), std::string::npos) << text;
    // An empty mapping must come out as a single line with no trailing line feed.
    EXPECT_EQ(dump_yaml(platform::Value(platform::Mapping{})).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace vq
