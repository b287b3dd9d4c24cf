/*
 * Checks the merge rules of UpdateConfig through merge_configs, which leaves both inputs
 * unchanged, and through update_config, which changes its first argument. Each check compares the
 * values and the source tables, listed as "path -> source" lines. Further cases cover tables that
 * do not fit their configurations, a configuration merged into itself, confidential mappings and
 * NaN values.
 */
#include "Core/Config/update_config.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Config/config_format.hpp"
#include "Core/Config/config_operations.hpp"
#include "Core/Config/config_test_support.hpp"
#include "Core/Config/source_errors.hpp"

namespace core::config {
namespace {

using platform::List;
using platform::Mapping;
using platform::Value;
using test::source_lines;

using Lines = std::vector<std::string>;

TEST(UpdateConfig, MergeRulesWithSources) {
    struct Case {
        const char* why;
        Mapping left, right;
        bool keep_source_if_same;
        Mapping result;
        Lines sources;  // left values have the source "L", right ones "R"
    };
    // Traced for "an existing key keeps its place": left {a: [1, 2], z: 0} and right {y: 1, a: 9}
    // give {a: 9, z: 0, y: 1}. a stays first, y is appended, and a's list sources a[0] and a[1]
    // give way to a single a -> R.
    const Case cases[] = {
        {"a sequence replaces a sequence whole",
         {{"a", List{1, 2}}},
         {{"a", List{3}}},
         false,
         {{"a", List{3}}},
         {"a[0] -> R"}},
        {"mappings merge key by key",
         {{"a", Mapping{{"x", 1}}}},
         {{"a", Mapping{{"y", 2}}}},
         false,
         {{"a", Mapping{{"x", 1}, {"y", 2}}}},
         {"a.x -> L", "a.y -> R"}},
        {"a scalar replaces a mapping", {{"a", Mapping{{"x", 1}}}}, {{"a", 5}}, false, {{"a", 5}}, {"a -> R"}},
        {"a mapping replaces a scalar",
         {{"a", 5}},
         {{"a", Mapping{{"x", 1}}}},
         false,
         {{"a", Mapping{{"x", 1}}}},
         {"a.x -> R"}},
        {"a sequence replaces a mapping",
         {{"a", Mapping{{"x", 1}}}},
         {{"a", List{1}}},
         false,
         {{"a", List{1}}},
         {"a[0] -> R"}},
        {"a mapping replaces a sequence",
         {{"a", List{1}}},
         {{"a", Mapping{{"x", 1}}}},
         false,
         {{"a", Mapping{{"x", 1}}}},
         {"a.x -> R"}},
        {"an empty mapping changes nothing",
         {{"a", Mapping{{"x", 1}}}},
         {{"a", Mapping{}}},
         false,
         {{"a", Mapping{{"x", 1}}}},
         {"a.x -> L"}},
        {"an empty sequence empties", {{"a", List{1}}}, {{"a", List{}}}, false, {{"a", List{}}}, {}},
        {"an equal scalar keeps its source when asked",
         {{"a", 1}, {"b", 2}},
         {{"a", 1}},
         true,
         {{"a", 1}, {"b", 2}},
         {"a -> L", "b -> L"}},
        {"an equal scalar takes the right source",
         {{"a", 1}, {"b", 2}},
         {{"a", 1}},
         false,
         {{"a", 1}, {"b", 2}},
         {"a -> R", "b -> L"}},
        {"a different scalar wins even when sources are kept", {{"a", 1}}, {{"a", 2}}, true, {{"a", 2}}, {"a -> R"}},
        {"new keys go to the end, nested",
         {{"a", 1}},
         {{"b", Mapping{{"c", List{1, Mapping{{"d", 2}}}}}}},
         false,
         {{"a", 1}, {"b", Mapping{{"c", List{1, Mapping{{"d", 2}}}}}}},
         {"a -> L", "b.c[0] -> R", "b.c[1].d -> R"}},
        {"an existing key keeps its place, with its sources",
         {{"a", List{1, 2}}, {"z", 0}},
         {{"y", 1}, {"a", 9}},
         false,
         {{"a", 9}, {"z", 0}, {"y", 1}},
         {"a -> R", "z -> L", "y -> R"}},
        {"sequences of mappings are taken whole",
         {{"a", List{Mapping{{"x", 1}}}}},
         {{"a", List{Mapping{{"y", 2}}}}},
         false,
         {{"a", List{Mapping{{"y", 2}}}}},
         {"a[0].y -> R"}},
    };
    for (const Case& c : cases) {
        const ConfigDict left = set_config_source(Value(c.left), text_source("L"));
        const ConfigDict right = set_config_source(Value(c.right), text_source("R"));
        // Taken before the merge, to show afterwards that merging left the left table as it was.
        const Lines left_sources = source_lines(left.source());

        const ConfigDict merged = merge_configs(left, right, c.keep_source_if_same);
        EXPECT_EQ(merged.entries(), c.result) << c.why;
        EXPECT_EQ(source_lines(merged.source()), c.sources) << c.why;
        // The merged table must still fit its configuration, with neither a missing nor a
        // redundant source.
        EXPECT_NO_THROW(ensure_full_config_source(merged)) << c.why;
        EXPECT_EQ(left.entries(), c.left) << c.why;  // both inputs unchanged
        EXPECT_EQ(source_lines(left.source()), left_sources) << c.why;
        EXPECT_EQ(right.entries(), c.right) << c.why;

        // A copy of the left table, so the in-place update cannot change left's own table.
        ConfigDict in_place(left.entries(), std::make_shared<SourceTable>(left.source()));
        update_config(in_place, right, c.keep_source_if_same);
        EXPECT_EQ(in_place.entries(), c.result) << c.why;
        EXPECT_EQ(source_lines(in_place.source()), c.sources) << c.why;
    }
}

TEST(UpdateConfig, ABadTableChangesNothing) {
    ConfigDict left = set_config_source(Value(Mapping{{"a", 1}}), text_source("L"));
    // The right table has a source only for a, none for b, so it does not fit its configuration.
    const ConfigDict right(Mapping{{"a", 2}, {"b", 3}}, std::make_shared<SourceTable>(SourceTable{{{"a"}, nullptr}}));
    EXPECT_THROW(update_config(left, right), MissingConfigSourceError);
    // The bad table is refused on either side of the merge.
    EXPECT_THROW(merge_configs(right, left), MissingConfigSourceError);
    // An entry for a key the configuration lacks makes the left table redundant instead.
    left.source().set({"zz"}, nullptr);
    EXPECT_THROW(update_config(left, left), RedundantConfigSourceError);
    // None of the refused merges changed the left entries.
    EXPECT_EQ(left.entries(), (Mapping{{"a", 1}}));
}

TEST(UpdateConfig, AConfigurationMergedIntoItselfStaysTheSame) {
    // Both sides share one table here, as a configuration and its copies do.
    ConfigDict config =
        set_config_source(Value(Mapping{{"a", Mapping{{"b", List{1, 2}}}}, {"c", 3}}), text_source("s"));
    // Both arguments are the same configuration. The right root is taken before the left entries
    // are emptied, so every value is still seen.
    update_config(config, config);
    EXPECT_EQ(config.entries(), (Mapping{{"a", Mapping{{"b", List{1, 2}}}}, {"c", 3}}));
    // The sources come out as they went in.
    EXPECT_EQ(source_lines(config.source()), (Lines{"a.b[0] -> s", "a.b[1] -> s", "c -> s"}));
}

TEST(UpdateConfig, AConfidentialConfigurationMergedIntoKeepsItsKind) {
    const auto db = std::make_shared<ConfidentialConfigDict>(Mapping{{"user", "u"}});
    const ConfigDict left = set_config_source(Value(Mapping{{"db", Value(db)}}), text_source("L"));
    const ConfigDict right = set_config_source(Value(Mapping{{"db", Mapping{{"password", "p"}}}}), text_source("R"));
    // A copy of left with its own table, so left's table can be compared afterwards.
    ConfigDict merged(left, std::make_shared<SourceTable>(left.source()));
    update_config(merged, right);
    // The merged db is still a ConfidentialConfigDict, rebuilt from the left object's entries plus
    // the right keys.
    const auto* kept = merged.entries().at("db").object_as<ConfidentialConfigDict>();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->entries(), (Mapping{{"user", "u"}, {"password", "p"}}));
    // The original object is untouched because the merge wrote a new object into the slot.
    EXPECT_EQ(db->entries(), (Mapping{{"user", "u"}}));
    EXPECT_EQ(source_lines(merged.source()), (Lines{"db.user -> L", "db.password -> R"}));
    EXPECT_EQ(source_lines(left.source()), (Lines{"db.user -> L"}));
}

TEST(UpdateConfig, AConfidentialMappingStaysConfidentialThroughEveryMerge) {
    // A fresh confidential mapping for each use, so no two cases share one object.
    const auto secret = [] { return Value(std::make_shared<ConfidentialConfigDict>(Mapping{{"password", "s3cret"}})); };
    struct Case {
        const char* why;
        Mapping left, right;
        CfgPath secret_path;  // where the merged configuration holds a confidential mapping
    };
    // Covers each way a confidential right mapping reaches the result. It is taken whole over an
    // absent key, a scalar or a sequence, it sits inside a sequence, and it is merged into a plain
    // mapping, which then becomes confidential.
    const Case cases[] = {
        {"the left side lacks the key", {{"a", 1}}, {{"db", secret()}}, {"db"}},
        {"merged into a plain mapping", {{"db", Mapping{{"host", "h"}}}}, {{"db", secret()}}, {"db"}},
        {"below a mapping the left side lacks", {{"a", 1}}, {{"app", Mapping{{"db", secret()}}}}, {"app", "db"}},
        {"in a sequence", {{"dbs", List{1}}}, {{"dbs", List{secret()}}}, {"dbs", 0}},
        {"over a scalar", {{"db", "plain"}}, {{"db", secret()}}, {"db"}},
    };
    for (const Case& c : cases) {
        const ConfigDict left = set_config_source(Value(c.left), text_source("L"));
        const ConfigDict right = set_config_source(Value(c.right), text_source("R"));
        ConfigDict in_place(left.entries(), std::make_shared<SourceTable>(left.source()));
        update_config(in_place, right);
        // Both the copying merge and the in-place update must give the same outcome.
        for (const ConfigDict& merged : {merge_configs(left, right), in_place}) {
            const Value* node = &merged.entries().at(c.secret_path[0]);
            // Integer path keys index sequences and other keys look up mappings, so {"dbs", 0}
            // reaches the first element of the dbs list.
            for (std::size_t i = 1; i < c.secret_path.size(); ++i)
                node = node->is_list() ? &node->as_list().at(static_cast<std::size_t>(c.secret_path[i].as_int()))
                                       : &node->as_mapping().at(c.secret_path[i]);
            const auto* kept = node->object_as<ConfidentialConfigDict>();
            ASSERT_NE(kept, nullptr) << c.why;
            EXPECT_EQ(kept->entries().at("password"), Value("s3cret")) << c.why << ": the program uses the real value";
            const std::string shown = format_config(merged);
            // Formatting hides the password: it must not appear in the text, while the mask must.
            EXPECT_EQ(shown.find("s3cret"), std::string::npos) << c.why << ":\n" << shown;
            EXPECT_NE(shown.find("'{********}'"), std::string::npos) << c.why << ":\n" << shown;
        }
    }
}

// Found by fuzzing: a NaN equals no value, not even itself, so it is never "the same" value.
TEST(UpdateConfig, NotANumberIsMergedLikeAnyOtherValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ConfigDict left = set_config_source(Value(Mapping{{"a", nan}, {"b", List{nan}}}), text_source("L"));
    const ConfigDict right = set_config_source(Value(Mapping{{"a", nan}}), text_source("R"));
    // keep_source_if_same is set, yet a takes the right source, because NaN compares unequal to
    // itself.
    const ConfigDict merged = merge_configs(left, right, true);
    EXPECT_TRUE(std::isnan(merged.entries().at("a").as_float()));
    EXPECT_TRUE(std::isnan(merged.entries().at("b").as_list().at(0).as_float()));
    // b exists only on the left, so b[0] keeps its source.
    EXPECT_EQ(source_lines(merged.source()), (Lines{"a -> R", "b[0] -> L"}));
    // Merging left into itself leaves two sources, a and b[0], with no duplicates.
    EXPECT_EQ(merge_configs(left, left).source().size(), 2U);
}

}  // namespace
}  // namespace core::config
