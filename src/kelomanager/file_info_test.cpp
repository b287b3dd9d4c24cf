/*
 * Checks that FileInfos returns entries in insertion order with their values unchanged, including
 * odd digests and naive and far times. It also checks that a copy of a large map stands apart from
 * its original.
 */
#include "kelomanager/file_info.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelomanager {
namespace {

using core::filetools::RelPath;
using platform::DateTime;

// DateTime needs a number for its offset, so 0 is used and then replaced by the given optional;
// nullopt makes the time naive.
DateTime at(std::int64_t unix_us, std::optional<int> offset) {
    DateTime t = DateTime::from_unix_microseconds(unix_us, offset.value_or(0));
    t.utc_offset_seconds = offset;
    return t;
}

TEST(FileInfos, KeepsOrderRecordsAndPlaces) {
    // Digests of any form, naive times and offsets, far times: each comes back as it was given.
    const std::vector<std::pair<RelPath, FileInfo>> given{
        {RelPath("bin/a.exe"), {1, "0123456789abcdef", at(1730810712123456, 3600)}},
        {RelPath("b"), {0, "ef46db3751d8e999", at(0, std::nullopt)}},
        {RelPath("dir/sub/c.dll"), {7, "not a digest", at(-62135596800000000, -34200)}},
        {RelPath("d"), {(std::int64_t{1} << 53) - 1, "", at(253402300799999999, 0)}},
        {RelPath("e"), {2, "0123456789ABCDEF", at(1, 50400)}},
    };
    FileInfos infos;
    for (const auto& [path, info] : given) infos.insert_or_assign(path, info);
    ASSERT_EQ(infos.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_EQ(infos[i].path, given[i].first.str());
        EXPECT_EQ(infos[i].rel_path(), given[i].first);
        EXPECT_EQ(infos[i].info, given[i].second) << i;
        EXPECT_EQ(infos.find(given[i].first), given[i].second);
        EXPECT_EQ(infos.position(given[i].first.str()), i);
    }
    EXPECT_FALSE(infos.contains(RelPath("bin")));
    // Paths are matched on their whole text, so a prefix of a stored path is not found.
    EXPECT_FALSE(infos.position("bin/a.ex"));

    // An existing path keeps its place and takes the new value; a new one goes to the end.
    infos.insert_or_assign(RelPath("b"), given[0].second);
    EXPECT_FALSE(infos.add_new("b", given[2].second)) << "add_new never replaces";
    EXPECT_TRUE(infos.add_new("f", given[2].second));
    std::vector<std::string> order;
    // Iteration yields entries in map order, where the replaced "b" has kept its second place.
    for (const auto& [path, info] : infos) order.emplace_back(path);
    EXPECT_EQ(order, (std::vector<std::string>{"bin/a.exe", "b", "dir/sub/c.dll", "d", "e", "f"}));
    EXPECT_EQ(infos[1].info, given[0].second);
    EXPECT_EQ(infos, (FileInfos{{RelPath("bin/a.exe"), given[0].second},
                                {RelPath("b"), given[0].second},
                                {RelPath("dir/sub/c.dll"), given[2].second},
                                {RelPath("d"), given[3].second},
                                {RelPath("e"), given[4].second},
                                {RelPath("f"), given[2].second}}));
}

TEST(FileInfos, ManyEntriesAreFoundAndCopiesStandApart) {
    constexpr int COUNT = 100000;
    FileInfos infos;
    for (int i = 0; i < COUNT; ++i)
        ASSERT_TRUE(infos.add_new("d" + std::to_string(i % 97) + "/f" + std::to_string(i), {i, "", at(i, 0)}));
    const auto first_path = infos[0].path;
    // The copy must leave the original's blocks and index untouched.
    FileInfos copy = infos;
    for (int i = 0; i < 1000; ++i) copy.insert_or_assign(RelPath("new/f" + std::to_string(i)), {});
    // Replaces the first entry in the copy alone; the original's size at position 0 is still 0.
    copy.insert_or_assign(RelPath("d0/f0"), {5, "", {}});
    EXPECT_EQ(copy.size(), COUNT + 1000u);
    EXPECT_EQ(copy[0].info.size, 5);
    ASSERT_EQ(infos.size(), static_cast<std::size_t>(COUNT));
    EXPECT_EQ(first_path, "d0/f0") << "the views of the original stay valid";
    // Every seventh path is looked up and must sit at its insertion position.
    for (int i = 0; i < COUNT; i += 7) {
        const auto at_position = infos.position("d" + std::to_string(i % 97) + "/f" + std::to_string(i));
        ASSERT_EQ(at_position, static_cast<std::size_t>(i));
        EXPECT_EQ(infos.size_at(*at_position), i);
    }
    EXPECT_FALSE(infos.position("new/f0"));
    // The copy's added and replaced entries make the two maps unequal.
    EXPECT_NE(infos, copy);
}

}  // namespace
}  // namespace kelomanager
