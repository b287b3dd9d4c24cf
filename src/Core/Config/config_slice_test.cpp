/*
 * Tests config_slice on one fixed configuration whose leaves all have the source "s". Cases check
 * which entries and source lines a slice keeps, which paths fail with which message, and that an
 * unsourced dict fails the source check. The last test shows that a dotted text key is looked up
 * as a single key, with the warning both logged and printed, while a tuple path gives no warning.
 */
#include "Core/Config/config_slice.hpp"

#include <gtest/gtest.h>

#include "Core/Config/config_operations.hpp"
#include "Core/Config/config_test_support.hpp"
#include "Core/Config/source_errors.hpp"
#include "Core/warning_channel.hpp"

namespace core::config {
namespace {

using platform::List;
using platform::Mapping;
using platform::Value;
using test::source_lines;
using Lines = std::vector<std::string>;

// Has both a nested a.b (1) and a top-level key that is literally "a.b" (4), so a dotted key can
// be told apart from a path; "l" holds a list of mappings for index paths.
const Mapping CONFIG{{"a", Mapping{{"b", 1}, {"c", Mapping{{"d", 2}}}}},
                     {"e", 3},
                     {"a.b", 4},
                     {"l", List{Mapping{{"x", 1}}, Mapping{{"y", 2}}}}};

TEST(ConfigSlice, KeepsTheWayToThePathAndEverythingBelowIt) {
    const ConfigDict config = set_config_source(Value(CONFIG), text_source("s"));
    struct Case {
        CfgPath path;
        Mapping result;
        Lines sources;
    };
    // The empty path keeps the whole configuration and every source line; ("l", 1) keeps only
    // {"y": 2}, now at index 0, while its source line still says l[1].y.
    const Case cases[] = {
        {{"a"}, {{"a", Mapping{{"b", 1}, {"c", Mapping{{"d", 2}}}}}}, {"a.b -> s", "a.c.d -> s"}},
        {{"a", "c"}, {{"a", Mapping{{"c", Mapping{{"d", 2}}}}}}, {"a.c.d -> s"}},
        {{"a", "b"}, {{"a", Mapping{{"b", 1}}}}, {"a.b -> s"}},
        {{}, CONFIG, source_lines(config.source())},
        // Through a sequence the element is renumbered; its source keeps the old index.
        {{"l", 1}, {{"l", List{Mapping{{"y", 2}}}}}, {"l[1].y -> s"}},
    };
    for (const Case& c : cases) {
        const ConfigDict slice = config_slice(config, c.path);
        EXPECT_EQ(slice.entries(), c.result) << format_path(c.path);
        EXPECT_EQ(source_lines(slice.source()), c.sources) << format_path(c.path);
    }
    // Slicing never changes the input.
    EXPECT_EQ(config.entries(), CONFIG);
}

TEST(ConfigSlice, MissingPathsAndBadTablesFail) {
    const ConfigDict config = set_config_source(Value(CONFIG), text_source("s"));
    struct Case {
        CfgPath path;
        const char* message;
    };
    // ("e", "f") fails because a scalar has no children, and ("l", 2) because it is past the end
    // of a two-element list.
    const Case cases[] = {
        {{"x"}, "Missing 'x' in configuration"},
        {{"a", "x", "y"}, "Missing 'a.x' in configuration"},
        {{"e", "f"}, "Missing 'e.f' in configuration"},  // nothing below a scalar
        {{"l", 2}, "Missing 'l[2]' in configuration"},
    };
    for (const Case& c : cases) {
        try {
            config_slice(config, c.path);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << c.message;
        } catch (const ConfigKeyError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Built without set_config_source, this dict is expected to fail the source check with
    // MissingConfigSourceError before any slicing.
    const ConfigDict unsourced(CONFIG);
    EXPECT_THROW(config_slice(unsourced, CfgPath{"a"}), MissingConfigSourceError);
}

TEST(ConfigSlice, ADottedKeyIsOneKeyWithAWarning) {
    const test::LogCapture log;
    std::vector<std::string> warnings;
    // Cleared before and after, so that which warnings are shown does not depend on other tests.
    core::reset_warnings_shown_for_tests();
    core::set_warning_printer([&](const std::string& message, const core::WarningCategory&, const std::string&,
                                  std::uint_least32_t) { warnings.push_back(message); });
    const ConfigDict config = set_config_source(Value(CONFIG), text_source("s"));
    const ConfigDict slice = config_slice(config, Value("a.b"));
    // A tuple is a whole path, without a warning.
    EXPECT_EQ(config_slice(config, Value(platform::Tuple{{"a", "b"}})).entries(), (Mapping{{"a", Mapping{{"b", 1}}}}));
    // Undone before the checks, since the printer holds a reference to a local vector.
    core::set_warning_printer({});
    core::reset_warnings_shown_for_tests();
    // The dotted key finds the top-level value 4, not the nested 1.
    EXPECT_EQ(slice.entries(), (Mapping{{"a.b", 4}}));
    const std::string expected =
        "'.' in configuration path item. Use tuple as 'path' argument to suppress this warning.";
    // Exactly one warning is expected, from the dotted text; the tuple call adds none.
    EXPECT_EQ(warnings, std::vector<std::string>{expected});
    EXPECT_EQ(log.messages(), std::vector<std::string>{expected});
    // A key without a dot is a one-item path; this call comes after the printer is reset, so it is
    // not captured.
    EXPECT_EQ(config_slice(config, Value("e")).entries(), (Mapping{{"e", 3}}));
}

}  // namespace
}  // namespace core::config
