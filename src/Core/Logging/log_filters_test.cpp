/*
 * Tests each record filter on records built by a helper and checks the field it stores. The cases
 * cover colouring by exact level and by word run, format checks when a filter is made, name
 * shortening by parts and then by size, indentation by scope depth, and ANSI stripping of the
 * format text alone.
 */
#include "Core/Logging/log_filters.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/logging_scope.hpp"
#include "Platform/Logging/levels.hpp"

namespace core::logging {
namespace {

namespace pl = platform::logging;

// Builds a record whose level name matches its number, with a three-part logger name that the
// shortcut cases count parts of.
pl::LogRecord record(int level, std::string name = "kelomanager.entry-point.extract") {
    pl::LogRecord r;
    r.levelno = level;
    r.levelname = pl::level_name(level);
    r.name = std::move(name);
    return r;
}

// value() throws when the filter did not set the field, so a missing field fails the test instead
// of comparing as empty.
std::string field(const pl::LogRecord& r, const std::string& name) { return r.field(name).value().str(); }

TEST(AddColorLevelNameFilter, ColoursWordsByExactLevelAndKeepsTheFramePlain) {
    AddColorLevelNameFilter f("color_levelname", "[{}]");
    struct Case {
        int level;
        const char* expected;
    };
    const Case cases[] = {
        {pl::ERROR, "[\x1b[31;1mERROR\x1b[0m]"},
        {pl::WARNING, "[\x1b[33;1mWARNING\x1b[0m]"},
        {pl::DEBUG, "[\x1b[36mDEBUG\x1b[0m]"},
        {pl::CRITICAL, "[\x1b[37m\x1b[41mCRITICAL\x1b[0m]"},
        {pl::INFO, "[INFO]"},
        {25, "[Level 25]"},  // between standard levels: no colour
    };
    for (const auto& c : cases) {
        auto r = record(c.level);
        EXPECT_TRUE(f.filter(r));
        EXPECT_EQ(field(r, "color_levelname"), c.expected) << c.level;
    }
    // Every word run is coloured on its own.
    AddColorLevelNameFilter two("x", "{0} !{0}");
    auto r = record(pl::ERROR);
    two.filter(r);
    EXPECT_EQ(field(r, "x"), "\x1b[31;1mERROR\x1b[0m !\x1b[31;1mERROR\x1b[0m");
    EXPECT_THROW(AddColorLevelNameFilter("x", "{"), std::invalid_argument);
    // A width beyond the bound is refused when the filter is made, before it could allocate it.
    EXPECT_NO_THROW(AddColorLevelNameFilter("x", "{:>4096}"));
    EXPECT_THROW(AddColorLevelNameFilter("x", "{:>2000000000}"), std::invalid_argument);
    // Twenty digits after a fill character: the check stops accumulating before size_t could
    // overflow and still refuses the width.
    EXPECT_THROW(AddColorLevelNameFilter("x", "[{0:*^99999999999999999999}]"), std::invalid_argument);
    // A precision is bounded the same way as a width.
    EXPECT_THROW(AddColorLevelNameFilter("x", "{:.5000}"), std::invalid_argument);
}

TEST(AddLoggerNameShortcutFilter, ShortensByPartsThenBySize) {
    struct Case {
        std::optional<int> parts;
        std::optional<int> size;
        const char* expected;
    };
    // In the case {2, 10}, the parts step gives "...entry-point.extract", and ten code points then
    // keep "...entry-p", with the prefix counted.
    const Case cases[] = {
        {2, std::nullopt, "...entry-point.extract"},
        {2, 10, "...entry-p"},
        {3, std::nullopt, "kelomanager.entry-point.extract"},  // not more parts than asked: unchanged, no prefix
        {0, 0, "kelomanager.entry-point.extract"},
        {std::nullopt, 5, "kelom"},
    };
    for (const auto& c : cases) {
        AddLoggerNameShortcutFilter f("short", "...", "", c.parts, c.size);
        auto r = record(pl::INFO);
        EXPECT_TRUE(f.filter(r));
        EXPECT_EQ(field(r, "short"), c.expected);
    }
}

TEST(AddLoggingScopeIndentFilter, IndentsByTheLoggingThreadsScopeDepth) {
    AddLoggingScopeIndentFilter f("  ", "indent");
    auto r = record(pl::INFO);
    f.filter(r);
    EXPECT_EQ(field(r, "indent"), "");
    EXPECT_EQ(r.field("indent_size"), platform::Value(0));
    // Each scoped guard raises this thread's depth by one while it lives, so two guards give depth
    // 2 and four spaces.
    const auto a = logging_scope().scoped();
    const auto b = logging_scope().scoped();
    f.filter(r);
    EXPECT_EQ(field(r, "indent"), "    ");
    EXPECT_EQ(r.field("indent_size"), platform::Value(2));
}

TEST(StripAnsiFilter, CleansTheFormatTextButNotTheArguments) {
    StripAnsiFilter f;
    auto r = record(pl::INFO);
    // The message holds an SGR pair and an ESC followed by 'M'. Both are stripped, which leaves
    // "red %s x".
    r.msg =
        "\x1b[31;1mred\x1b[0m %s \x1b"
        "Mx";
    r.args = {platform::Value("\x1b[34marg\x1b[0m")};
    f.filter(r);
    EXPECT_EQ(r.msg, "red %s x");
    // getMessage substitutes the argument after the stripping, so the argument's colour sequences
    // survive.
    EXPECT_EQ(r.getMessage(), "red \x1b[34marg\x1b[0m x");
}

}  // namespace
}  // namespace core::logging
