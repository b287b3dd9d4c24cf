#include "Core/Config/source_table.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Core/Config/config_test_support.hpp"

namespace core::config {
namespace {

using test::source_lines;
using Lines = std::vector<std::string>;

TEST(SourceTable, EntriesInTheOrderOfTheTreeThroughChangesAndRemovals) {
    const SourcePtr a = text_source("a");
    const SourcePtr b = text_source("b");
    SourceTable table{{{"x"}, a}, {{"y", 0}, b}, {{"z"}, nullptr}, {{"y", 1}, a}};
    table.set({"x"}, b);  // an existing path keeps its place
    EXPECT_EQ(table.paths(), (std::vector<CfgPath>{{"x"}, {"y", 0}, {"y", 1}, {"z"}}))
        << "the entries below one key stay together";
    EXPECT_EQ(table.at({"x"}), b);
    EXPECT_EQ(table.find({"z"}), std::optional<SourcePtr>(nullptr)) << "a null source is an entry";
    EXPECT_EQ(table.find({"y"}), std::nullopt);
    EXPECT_THROW(table.at({"y"}), std::out_of_range);

    // Many removals compact a node; what remains keeps its order and is still found.
    for (int i = 0; i < 500; ++i) table.set({"n", i}, a);
    for (int i = 0; i < 500; ++i)
        if (i % 10 != 3) {
            EXPECT_TRUE(table.erase({"n", i}));
        }
    EXPECT_FALSE(table.erase({"n", 0}));
    EXPECT_TRUE(table.erase({"x"}));
    std::vector<CfgPath> expected{{"y", 0}, {"y", 1}, {"z"}};
    for (int i = 3; i < 500; i += 10) expected.push_back({"n", i});
    EXPECT_EQ(table.paths(), expected);
    EXPECT_EQ(table.size(), expected.size());
    EXPECT_EQ(table.at({"n", 493}), a);
    table.set({"x"}, a);  // a path set again after its removal goes to the end
    EXPECT_EQ(table.paths().back(), (CfgPath{"x"}));
    table.set({"n", 0}, b);  // so does a sequence's index
    EXPECT_EQ(table.paths().back(), (CfgPath{"x"}));
    EXPECT_EQ(table.paths().at(expected.size()), (CfgPath{"n", 0}));
    EXPECT_EQ(table.at({"n", 0}), b);

    EXPECT_EQ(table.erase_below({"n"}), 51U);
    EXPECT_EQ(table.paths(), (std::vector<CfgPath>{{"y", 0}, {"y", 1}, {"z"}, {"x"}}));
    EXPECT_EQ(table.erase_below({"nothing", "here"}), 0U);
}

TEST(SourceTable, EveryKeyOfALargeMappingIsFound) {
    // Beyond a few keys a node finds them through an index, which a new key joins as it is set.
    const SourcePtr s = text_source("s");
    SourceTable table;
    for (int i = 0; i < 100; ++i) table.set({"m", "k" + std::to_string(i)}, s);
    for (int i = 0; i < 100; i += 2) table.erase({"m", "k" + std::to_string(i)});
    for (int i = 0; i < 100; i += 4) table.set({"m", "k" + std::to_string(i)}, s);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(table.contains({"m", "k" + std::to_string(i)}), i % 4 != 2) << i;
    EXPECT_EQ(table.size(), 75U);
}

TEST(SourceTable, SourcesSetAgainAndAgainKeepTheirOwn) {
    // A node keeps each source once; those no entry names any more are let go.
    SourceTable table;
    std::vector<SourcePtr> sources;
    for (int i = 0; i < 20; ++i) {
        sources.push_back(text_source("s" + std::to_string(i)));
        table.set({"k" + std::to_string(i)}, sources.back());
    }
    for (int round = 0; round < 200; ++round) table.set({"k7"}, text_source("again " + std::to_string(round)));
    for (int i = 0; i < 20; ++i) {
        if (i == 7) continue;
        EXPECT_EQ(table.at({"k" + std::to_string(i)}), sources[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(table.at({"k7"})->str(), "again 199");
}

TEST(SourceTable, PlacedSourcesAreFileSourcesWithTheirLocation) {
    const auto file = std::make_shared<const FileConfigSource>("app.yaml");
    SourceTable table;
    table.set_placed({"a", 0}, file, 0, 3);
    table.set_placed({"a", 1}, file, 11, 15);
    EXPECT_TRUE(table.at({"a", 0})->equals(FileConfigSource("app.yaml", ":1:4")));
    EXPECT_EQ(source_lines(table), (Lines{"a[0] -> from app.yaml:1:4", "a[1] -> from app.yaml:12:16"}));
    table.set({"a", 1}, text_source("by default"));
    EXPECT_EQ(source_lines(table), (Lines{"a[0] -> from app.yaml:1:4", "a[1] -> by default"}));
}

TEST(SourceTable, ReplacingBelowAPathSharesTheOtherTablesEntriesAndLeavesItAlone) {
    const SourcePtr l = text_source("L");
    const SourcePtr r = text_source("R");
    SourceTable left{{{"a", "x"}, l}, {{"b"}, l}, {{"c"}, l}};
    SourceTable right;
    for (int i = 0; i < 1000; ++i) right.set({"a", i}, r);
    right.set({"c", "d"}, r);

    SourceTable merged = left;
    merged.replace_below({"a"}, right);  // a key keeps its place, whatever was below it goes
    merged.replace_below({"b"}, right);  // nothing there in the other table: nothing here either
    merged.replace_below({"c"}, right);
    Lines expected;
    for (int i = 0; i < 1000; ++i) expected.push_back("a[" + std::to_string(i) + "] -> R");
    expected.push_back("c.d -> R");
    EXPECT_EQ(source_lines(merged), expected);
    EXPECT_EQ(merged.size(), 1001U);
    EXPECT_EQ(source_lines(left), (Lines{"a.x -> L", "b -> L", "c -> L"})) << "copies share until changed";

    merged.set({"a", 5}, l);  // changing the shared part changes this table only
    EXPECT_EQ(merged.at({"a", 5}), l);
    EXPECT_EQ(right.at({"a", 5}), r);
    right.erase({"a", 6});
    EXPECT_TRUE(merged.contains({"a", 6}));
    EXPECT_EQ(right.size(), 1000U);

    merged.replace_below({}, left);
    EXPECT_EQ(merged, left);
}

TEST(SourceTable, EqualityComparesSourcesByValue) {
    const SourceTable one{{{"a"}, text_source("by default")}, {{"b"}, nullptr}};
    EXPECT_EQ(one, (SourceTable{{{"a"}, text_source("by default")}, {{"b"}, nullptr}}));
    EXPECT_FALSE(one == (SourceTable{{{"b"}, nullptr}, {{"a"}, text_source("by default")}}));
    EXPECT_FALSE(one == (SourceTable{{{"a"}, text_source("other")}, {{"b"}, nullptr}}));
}

}  // namespace
}  // namespace core::config
