#include "Core/Config/source_table.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace core::config {
namespace {

TEST(SourceTable, KeepsFirstOrderThroughChangesAndRemovals) {
    const SourcePtr a = text_source("a");
    const SourcePtr b = text_source("b");
    SourceTable table{{{"x"}, a}, {{"y", 0}, b}, {{"z"}, nullptr}};
    table.set({"x"}, b);  // an existing path keeps its place
    EXPECT_EQ(table.paths(), (std::vector<CfgPath>{{"x"}, {"y", 0}, {"z"}}));
    EXPECT_EQ(table.at({"x"}), b);
    ASSERT_NE(table.find({"z"}), nullptr);  // a null source is an entry
    EXPECT_EQ(*table.find({"z"}), nullptr);
    EXPECT_EQ(table.find({"y"}), nullptr);
    EXPECT_THROW(table.at({"y"}), std::out_of_range);

    // Many removals compact the table; what remains keeps its order and is still found.
    for (int i = 0; i < 500; ++i) table.set({"n", i}, a);
    for (int i = 0; i < 500; ++i)
        if (i % 10 != 3) {
            EXPECT_TRUE(table.erase({"n", i}));
        }
    EXPECT_FALSE(table.erase({"n", 0}));
    EXPECT_TRUE(table.erase({"x"}));
    std::vector<CfgPath> expected{{"y", 0}, {"z"}};
    for (int i = 3; i < 500; i += 10) expected.push_back({"n", i});
    EXPECT_EQ(table.paths(), expected);
    EXPECT_EQ(table.size(), expected.size());
    EXPECT_EQ(table.at({"n", 493}), a);
    table.set({"x"}, a);  // a path set again after its removal goes to the end
    EXPECT_EQ(table.paths().back(), (CfgPath{"x"}));
}

TEST(SourceTable, EqualityComparesSourcesByValue) {
    const SourceTable one{{{"a"}, text_source("by default")}, {{"b"}, nullptr}};
    EXPECT_EQ(one, (SourceTable{{{"a"}, text_source("by default")}, {{"b"}, nullptr}}));
    EXPECT_FALSE(one == (SourceTable{{{"b"}, nullptr}, {{"a"}, text_source("by default")}}));
    EXPECT_FALSE(one == (SourceTable{{{"a"}, text_source("other")}, {{"b"}, nullptr}}));
}

}  // namespace
}  // namespace core::config
