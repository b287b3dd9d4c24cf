/*
 * Tests the source processors through set_config_source, ensure_full_config_source and
 * remove_config_source, mostly on one shared nested value. The checks cover one entry per scalar
 * leaf and the sharing of containers below the root. They also cover the texts, entries and order
 * of the missing and redundant errors, and the removal of the entries under a node.
 */
#include "Core/Config/source_processors.hpp"

#include <gtest/gtest.h>

#include "Core/Config/config_operations.hpp"
#include "Core/Config/config_test_support.hpp"
#include "Core/Config/source_errors.hpp"
#include "Core/unspecified.hpp"

namespace core::config {
namespace {

using platform::List;
using platform::Mapping;
using platform::Value;
using test::source_lines;

// b[2] and d are empty containers without leaves, while e holds a null value that counts as a
// scalar leaf, so four leaves are expected.
const Value NESTED(Mapping{{"a", 1}, {"b", List{"x", Mapping{{"c", true}}, List{}}}, {"d", Mapping{}}, {"e", Value()}});

TEST(SetConfigSource, OneEntryPerScalarLeafAndTheInputsContainersShared) {
    const ConfigDict config = set_config_source(NESTED, text_source("by default"));
    EXPECT_EQ(source_lines(config.source()), (std::vector<std::string>{"a -> by default", "b[0] -> by default",
                                                                       "b[1].c -> by default", "e -> by default"}));
    // The new dict's entries compare equal to the input.
    EXPECT_EQ(Value(config.entries()), NESTED);
    // The root is a copy; what is below it is the input's own (until one side changes it).
    EXPECT_EQ(&config.entries().at("b").as_list(), &NESTED.as_mapping().at("b").as_list());

    // A table gives each path its own source; null means "unknown" and still counts as an entry.
    const SourceTable table{{{"a"}, text_source("one")},
                            {{"b", 0}, nullptr},
                            {{"b", 1, "c"}, text_source("three")},
                            {{"e"}, text_source("five")},
                            {{"unused"}, text_source("x")}};
    // The "unused" entry is never looked up, because only leaves are.
    const ConfigDict from_table = set_config_source(NESTED, table);
    EXPECT_EQ(source_lines(from_table.source()),
              (std::vector<std::string>{"a -> one", "b[0] -> None", "b[1].c -> three", "e -> five"}));
    // A null source counts as an entry, so the full check passes.
    EXPECT_NO_THROW(ensure_full_config_source(from_table));

    // A table without b[0] makes the lookup throw std::out_of_range.
    EXPECT_THROW(set_config_source(NESTED, SourceTable{{{"a"}, nullptr}}), std::out_of_range);
    // A root that is a list is refused with std::invalid_argument.
    EXPECT_THROW(set_config_source(Value(List{1}), nullptr), std::invalid_argument);
    const ConfigDict empty = set_config_source(Value(Mapping{}), nullptr);
    EXPECT_TRUE(empty.entries().empty());
    EXPECT_TRUE(empty.source().empty());
}

TEST(CheckSource, MissingBeforeRedundantWithTheirMessages) {
    const SourcePtr s = text_source("s");
    // The leaves are a.b, a.c and a.d[0]; x is an empty mapping with no leaf.
    const Mapping map{{"a", Mapping{{"b", 1}, {"c", 2}, {"d", List{3}}}}, {"x", Mapping{}}};
    struct Case {
        SourceTable table;
        const char* message;  // nullptr: the table fits
        std::vector<CfgPath> entries;
    };
    const Case cases[] = {
        {{{{"a", "b"}, s}, {{"a", "c"}, nullptr}, {{"a", "d", 0}, s}}, nullptr, {}},
        {{{{"a", "c"}, s}, {{"a", "d", 0}, s}},
         "Missing source info entry ('a.b') in configuration source dictionary",
         {{"a", "b"}}},
        {{{{"x"}, s}},
         "3 missing source info entries ('a.b' and 2 more) in configuration source dictionary",
         {{"a", "b"}, {"a", "c"}, {"a", "d", 0}}},
        {{{{"x"}, s}, {{"a", "b"}, s}, {{"a", "c"}, s}, {{"a", "d", 0}, s}},
         "Found redundant source info entry ('x') in configuration source dictionary",
         {{"x"}}},
        // A container's path, an index beyond the sequence, a key under a scalar: all redundant.
        {{{{"a"}, s}, {{"a", "b"}, s}, {{"a", "c"}, s}, {{"a", "d", 0}, s}, {{"a", "d", 1}, s}, {{"a", "b", "z"}, s}},
         "Found 3 redundant source info entries ('a' and 2 more) in configuration source dictionary",
         {{"a"}, {"a", "b", "z"}, {"a", "d", 1}}},
    };
    for (const Case& c : cases) {
        // Each case copies its table into a fresh shared table, so the cases cannot affect one
        // another.
        const ConfigDict config(map, std::make_shared<SourceTable>(c.table));
        if (c.message == nullptr) {
            EXPECT_NO_THROW(ensure_full_config_source(config));
            continue;
        }
        try {
            ensure_full_config_source(config);
            // Reached only when no error was thrown.
            ADD_FAILURE() << c.message;
        } catch (const BadConfigSourceError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.entries(), c.entries) << c.message;
            // The text "issing" matches both "Missing" and "missing", which tells missing errors
            // from redundant ones.
            EXPECT_EQ(dynamic_cast<const MissingConfigSourceError*>(&e) != nullptr,
                      std::string(c.message).find("issing") != std::string::npos);
        }
    }
}

TEST(RemoveConfigSource, RemovesTheEntriesUnderANode) {
    const ConfigDict config = set_config_source(NESTED, text_source("s"));
    SourceTable table = config.source();
    // Removing b drops b[0] and b[1].c and leaves a and e.
    remove_config_source(table, {"b"}, NESTED.as_mapping().at("b"));
    EXPECT_EQ(table.paths(), (std::vector<CfgPath>{{"a"}, {"e"}}));
    remove_config_source(table, {"a"}, Value(1));  // a scalar: its own entry
    remove_config_source(table, {"e"}, core::unspecified());
    remove_config_source(table, {"zz"}, Value(1));  // nothing there: nothing to do
    // After a and e were removed, as a scalar and as unspecified, nothing is left.
    EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace core::config
