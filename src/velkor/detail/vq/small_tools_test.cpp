/*
 * Tests the helpers: which separator splits a name and the exact error text, emptiness of a
 * missing, empty and filled directory, and the priority order of the selection filter.
 */
#include "velkor/detail/vq/small_tools.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "support/temp_dir.hpp"
namespace vq {
namespace {

TEST(GetNameFromPath, TheTextAfterTheLastSeparator) {
    EXPECT_EQ(get_name_from_path("server/group/project"), "project");
    EXPECT_EQ(get_name_from_path("host:proj"), "proj");
    EXPECT_EQ(get_name_from_path("C:\\x\\y"), "y");
    // A trailing separator gives an empty name, not an error.
    EXPECT_EQ(get_name_from_path("a/b/"), "");
    try {
        get_name_from_path("name");
        FAIL() << "a text without separators has no name";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot detect project name from name");
    }
}

TEST(IsDirEmpty, EntriesCountAndAMissingDirectoryFails) {
    const test_support::TempDir temp;
    const auto dir = temp / "d";
    // The directory does not exist yet, so constructing the iterator fails.
    EXPECT_THROW(is_dir_empty(dir), std::filesystem::filesystem_error);
    std::filesystem::create_directory(dir);
    EXPECT_TRUE(is_dir_empty(dir));
    // A single file makes the directory non-empty.
    std::ofstream(dir / "f") << "x";
    EXPECT_FALSE(is_dir_empty(dir));
}

TEST(IsItemSelected, IncludeWinsThenExcludeThenAnEmptyIncludeSelectsAll) {
    EXPECT_TRUE(is_item_selected({"a"}, {"a"}, "a"));
    // A non-empty include rejects any name outside it, even with nothing excluded.
    EXPECT_FALSE(is_item_selected({"a"}, {}, "b"));
    EXPECT_FALSE(is_item_selected({}, {"b"}, "b"));
    EXPECT_TRUE(is_item_selected({}, {"b"}, "c"));
}

}  // namespace
}  // namespace vq
