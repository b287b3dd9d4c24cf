/*
 * Tests the fraction directives of precise_time and the prefixed layout. The records are fixed at
 * 14:07:09.042917 local time, so the expected strings hold in any time zone.
 */
#include "Core/Logging/log_formatters.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "Core/Logging/logging_scope.hpp"
#include "Platform/Logging/levels.hpp"

namespace core::logging {
namespace {

namespace pl = platform::logging;

// mktime with tm_isdst set to -1 reads the date as local time, matching how precise_time renders
// it; the fraction is added afterwards.
double local_time(int y, int mo, int d, int h, int mi, int s, double fraction) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<double>(std::mktime(&tm)) + fraction;
}

pl::LogRecord record(std::string msg) {
    pl::LogRecord r;
    r.levelno = pl::INFO;
    r.levelname = "INFO";
    r.name = "t";
    r.msg = std::move(msg);
    r.created = local_time(2024, 3, 5, 14, 7, 9, 0.042917);
    r.msecs = 42;
    // Sets an empty indent field so that formats naming "%(indent)s" always find it.
    r.set_field("indent", "");
    return r;
}

TEST(PreciseTimeFormatter, RendersFractionDirectives) {
    const double t = local_time(2024, 3, 5, 14, 7, 9, 0.042917);
    struct Case {
        std::optional<std::string> datefmt;
        const char* expected;
    };
    // The cases cover truncation to N digits, "%0f" giving no digits, N capped at six, "%%f"
    // staying literal, and the default millisecond form.
    const Case cases[] = {
        {"%H:%M:%S.%3f", "14:07:09.042"},
        {"%H:%M:%S.%f", "14:07:09.042917"},
        {"%S.%0f|", "09.|"},
        {"%S.%9f", "09.042917"},
        {"%%f %S", "%f 09"},
        {std::nullopt, "2024-03-05 14:07:09.042"},
    };
    for (const auto& c : cases) EXPECT_EQ(precise_time(t, c.datefmt), c.expected) << c.datefmt.value_or("none");
    auto r = record("m");
    EXPECT_EQ(PreciseTimeFormatter("%(asctime)s %(message)s").format(r), "2024-03-05 14:07:09.042 m");
}

TEST(PrefixedFormatter, IndentsFollowingLinesByThePrefixWidth) {
    PrefixedFormatter raw("%(message)s", "%(indent)s");
    auto r = record("a\nb");
    r.set_field("indent", "  ");
    EXPECT_EQ(raw.format(r), "  a\n  b");

    PrefixedFormatter f("%(message)s", "\x1b[1m%(levelname)s\x1b[0m: ", "> ");
    auto r2 = record("one\ntwo");
    // The prefix "INFO: " is six visible code points wide, so the second line starts with six
    // blanks; the indent follows the prefix on both lines.
    EXPECT_EQ(f.format(r2), "\x1b[1mINFO\x1b[0m: > one\n      > two");
}

TEST(PrefixedFormatter, ShowsTheTraceOnceUnderThePrefixAndClearsIt) {
    PrefixedFormatter f("%(message)s", "%(asctime)s ", std::nullopt, true, "%H:%M:%S");
    auto r = record("failed");
    r.exc_info = std::make_exception_ptr(std::runtime_error("boom"));
    const std::string text = f.format(r);
    // The prefix "14:07:09 " is nine wide, so the first line of the trace starts under the
    // message.
    EXPECT_EQ(text.rfind("14:07:09 failed\n         std::runtime_error: boom", 0), 0U) << text;
    // Any further trace line is indented under the prefix as well.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        EXPECT_EQ(text.compare(at + 1, 9, "         "), 0) << text;
    }
    EXPECT_FALSE(r.exc_info);
    EXPECT_TRUE(r.exc_text.empty());
    // A second handler formatting the same record sees no trace.
    EXPECT_EQ(pl::Formatter().format(r), "failed");
}

TEST(PrefixedFormatter, WithoutColourRemovesSequencesFromTheMessageOnly) {
    PrefixedFormatter f("%(message)s", "\x1b[1m>\x1b[0m ", std::nullopt, false);
    auto r = record("\x1b[31mred\x1b[0m");
    // With colour off, only the message is stripped; the prefix keeps its sequences.
    EXPECT_EQ(f.format(r), "\x1b[1m>\x1b[0m red");
}

}  // namespace
}  // namespace core::logging
