#include "Platform/Value/position_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::PositionIndex;

// Keys whose tags collide (every fourth shares one, and tags near the top of the table wrap
// around) still find their own positions after the table has grown many times.
TEST(PositionIndex, FindsEveryPositionThroughCollisionsAndGrowth) {
    std::vector<std::string> keys;
    PositionIndex index;
    const auto tag = [](std::size_t i) { return static_cast<std::uint32_t>(i % 4 == 0 ? 63 : i * 2654435761u); };
    for (std::size_t i = 0; i < 5000; ++i) {
        keys.push_back("key" + std::to_string(i));
        index.add(tag(i), i);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t slot = index.find_slot(tag(i), [&](std::size_t p) { return keys[p] == keys[i]; });
        EXPECT_EQ(index.position_at(slot), i);
    }
    const std::size_t missing = index.find_slot(63, [](std::size_t) { return false; });
    EXPECT_EQ(index.position_at(missing), std::nullopt);
}

TEST(PositionIndex, FillPutsAPositionWhereTheSearchEnded) {
    PositionIndex index;
    EXPECT_TRUE(index.empty());
    index.reserve(1);
    const auto is_seven = [](std::size_t p) { return p == 7; };
    const std::size_t slot = index.find_slot(42, is_seven);
    ASSERT_EQ(index.position_at(slot), std::nullopt);
    index.fill(slot, 42, 7);
    EXPECT_EQ(index.position_at(index.find_slot(42, is_seven)), 7u);
    index.clear();
    EXPECT_TRUE(index.empty());
}

}  // namespace
