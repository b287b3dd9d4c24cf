#include "Platform/Os/path_text.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace platform::os {
namespace {

// A name beyond any one code page: on Windows the narrow native text would lose it.
constexpr std::string_view NAME = "caf\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac-\xf0\x9f\x93\xa6.txt";

TEST(PathText, Utf8TextNamesTheFileAndComesBackUnchanged) {
    const test_support::TempDir dir;
    const std::filesystem::path file = dir.path() / utf8_to_path(NAME);
    std::ofstream(file) << "x";
    ASSERT_TRUE(std::filesystem::exists(file));
    bool listed = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        listed = listed || path_to_utf8(entry.path().filename()) == NAME;
    EXPECT_TRUE(listed);
    EXPECT_EQ(path_to_utf8(utf8_to_path(NAME)), NAME);
}

TEST(PathText, NativeTextUsesThePlatformsSeparator) {
    const std::filesystem::path path = utf8_to_path("a/b");
    const std::string expected = std::string("a") + static_cast<char>(std::filesystem::path::preferred_separator) + "b";
    EXPECT_EQ(native_text(path), expected);
    EXPECT_EQ(path_to_utf8(path), "a/b");  // separators as they are
}

}  // namespace
}  // namespace platform::os
