#include "Core/Config/config_source.hpp"

#include <gtest/gtest.h>

namespace core::config {
namespace {

TEST(ConfigSource, TextFormsEqualityAndLocation) {
    const TextConfigSource by_default("by default");
    EXPECT_TRUE(by_default.equals(TextConfigSource("by default")));
    EXPECT_FALSE(by_default.equals(TextConfigSource("computed")));
    EXPECT_EQ(by_default.str(), "by default");
    EXPECT_EQ(by_default.repr(), "TextConfigSource('by default')");

    const FileConfigSource file("C:\\cfg\\a.yaml", location_text(0, 3));
    EXPECT_EQ(*file.location(), ":1:4");
    EXPECT_EQ(location_text(11, 15), ":12:16");
    EXPECT_EQ(file.repr(), "FileConfigSource(path='C:\\\\cfg\\\\a.yaml', location=':1:4')");
    EXPECT_EQ(FileConfigSource("a.yaml").repr(), "FileConfigSource(path='a.yaml')");
    EXPECT_TRUE(file.equals(*file.with_location(":1:4")));
    EXPECT_FALSE(file.equals(*file.with_location(":2:4")));
    EXPECT_FALSE(file.equals(by_default));
    EXPECT_FALSE(by_default.equals(file));

    // "from", then the place underlined in blue as a hyperlink that opens it in an editor.
    EXPECT_EQ(file.str(),
              "from \x1b]8;;editfile://C:\\cfg\\a.yaml:1:4\x1b\\\x1b[4;34mC:\\cfg\\a.yaml:1:4\x1b[0m"
              "\x1b]8;;\x1b\\");
    // A path that looks like markup stays literal, in the text and in the link.
    EXPECT_EQ(FileConfigSource("[b]x]", ":1:1").str(),
              "from \x1b]8;;editfile://[b]x]:1:1\x1b\\\x1b[4;34m[b]x]:1:1\x1b[0m\x1b]8;;\x1b\\");
}

}  // namespace
}  // namespace core::config
