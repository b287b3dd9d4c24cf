/*
 * Tests when configurations share a source table, and how confidential configurations are masked
 * inside containers and rebuilt at the root.
 */
#include "Core/Config/config_dict.hpp"

#include <gtest/gtest.h>

#include "Core/App/confidential.hpp"
#include "Core/dict_processor.hpp"

namespace core::config {
namespace {

using core::app::confidential_str;
using core::app::hide_confidential;
using platform::List;
using platform::Mapping;
using platform::Value;

// A table given at construction, a plain copy, and the copy-with-null-table constructor all keep
// the very same table object.
TEST(ConfigDict, TablesAreSharedOnlyWhenMadeFromAConfiguration) {
    const auto table = std::make_shared<SourceTable>(SourceTable{{{"a"}, text_source("by default")}});
    const ConfigDict first(Mapping{{"a", 1}}, table);
    EXPECT_EQ(first.source_ptr(), table);

    const ConfigDict from_config(first, nullptr);  // no table given: the same table object
    EXPECT_EQ(from_config.source_ptr(), table);
    const ConfigDict copy = first;
    EXPECT_EQ(copy.source_ptr(), table);

    // first.entries() is a Mapping, so the mapping constructor runs with its null default table.
    const ConfigDict from_mapping(first.entries());  // a plain mapping: a new empty table
    EXPECT_NE(from_mapping.source_ptr(), table);
    EXPECT_TRUE(from_mapping.source().empty());
    EXPECT_EQ(from_mapping.entries(), first.entries());
    EXPECT_TRUE(ConfigDict().source().empty());

    // A rebuilt configuration (any walk's default) has a new empty table.
    DictProcessor identity;
    // An identity processor rebuilds the root through rebuild_mapping, which drops the table yet
    // keeps equal entries.
    const Value rebuilt = process_dict(identity, first.as_value());
    ASSERT_NE(as_config_dict(rebuilt), nullptr);
    EXPECT_TRUE(as_config_dict(rebuilt)->source().empty());
    EXPECT_TRUE(rebuilt.as_object()->equals(first));
    EXPECT_EQ(first.repr(), "{'a': 1}");
}

TEST(HideConfidential, AConfidentialConfigurationIsMaskedAsAnItemAndRebuiltAsTheRoot) {
    const Value secret = confidential_str("pw");
    const auto db = std::make_shared<ConfidentialConfigDict>(Mapping{{"user", "u"}, {"password", secret}});
    // Inside a mapping and inside a list, the confidential configuration is replaced by its mask,
    // and the mask is not itself confidential.
    const Value masked = hide_confidential(Value(Mapping{{"db", Value(db)}, {"list", List{Value(db)}}}));
    const Value& db_mask = masked.as_mapping().at("db");
    EXPECT_EQ(db_mask.str(), "{********}");
    EXPECT_EQ(db_mask.repr(), "{********}");
    EXPECT_FALSE(core::app::is_confidential(db_mask));
    EXPECT_EQ(masked.as_mapping().at("list").as_list().at(0).str(), "{********}");

    // Given as the root, it comes back rebuilt as the same class, with its confidential text
    // masked and a new empty table.
    const Value root = hide_confidential(db->as_value());
    const auto* rebuilt = root.object_as<ConfidentialConfigDict>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->entries(), (Mapping{{"user", "u"}, {"password", "********"}}));
    EXPECT_TRUE(rebuilt->source().empty());
    EXPECT_EQ(db->entries().at("password"), secret);  // the input is unchanged
}

}  // namespace
}  // namespace core::config
