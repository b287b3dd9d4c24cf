/*
 * Checks the formatter on one fixed record: field widths, the asctime layouts, a field missing
 * only at render time, bad formats refused at construction, and error text rendered once and then
 * appended.
 */
#include "Platform/Logging/formatter.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace platform::logging {
namespace {

LogRecord sample_record() {
    LogRecord r;
    r.name = "a.b";
    r.levelno = 20;
    r.levelname = "INFO";
    r.msg = "hello %s";
    r.args = {Value("you")};
    r.thread = 42;
    // 2024-03-05 14:07:09.042917 local time
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from zero, so 124 and 2 are 2024 and March.
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    // -1 lets mktime decide daylight saving, so the local clock reads 14:07:09 in any time zone.
    tm.tm_isdst = -1;
    r.created = static_cast<double>(std::mktime(&tm)) + 0.042917;
    // Set by hand to match the .042917 fraction; the default layout prints this field, giving
    // ",042".
    r.msecs = 42;
    return r;
}

TEST(Formatter, RendersWidthsAndFields) {
    LogRecord r = sample_record();
    const Formatter f("%(thread)6d %(levelname)-8s|%(name)s: %(message)s %%");
    EXPECT_EQ(f.format(r), "    42 INFO    |a.b: hello you %");
    EXPECT_EQ(r.message, "hello you");
}

TEST(Formatter, AsctimeUsesDateFormatOrDefaultWithMilliseconds) {
    LogRecord r = sample_record();
    EXPECT_EQ(Formatter("[%(asctime)s]").format(r), "[2024-03-05 14:07:09,042]");
    EXPECT_EQ(Formatter("[%(asctime)s]", "%Y-%m-%d %H:%M:%S").format(r), "[2024-03-05 14:07:09]");
    // An empty date format gives an empty time, not an error.
    EXPECT_EQ(Formatter("%(asctime)s", "").format(r), "");
    // Without "%(asctime)s" no time is rendered at all.
    LogRecord r2 = sample_record();
    Formatter("%(message)s").format(r2);
    EXPECT_TRUE(r2.asctime.empty());
}

TEST(Formatter, MissingFieldFailsWhenRendering) {
    LogRecord r = sample_record();
    // The format compiles; only rendering finds that the record lacks the field.
    EXPECT_THROW(Formatter("%(color_levelname)s").format(r), FormatError);
    r.set_field("color_levelname", "X");
    EXPECT_EQ(Formatter("%(color_levelname)s").format(r), "X");
}

TEST(Formatter, RejectsBadFormatsAtConstruction) {
    EXPECT_THROW(Formatter("%(message)"), FormatError);
    EXPECT_THROW(Formatter("%s"), FormatError);
    EXPECT_THROW(Formatter("{message}", std::nullopt, "{"), std::invalid_argument);
}

TEST(Formatter, ErrorTextIsRenderedOnceAndKept) {
    LogRecord r = sample_record();
    r.exc_info = std::make_exception_ptr(std::runtime_error("boom"));
    EXPECT_EQ(Formatter().format(r), "hello you\nstd::runtime_error: boom");
    EXPECT_EQ(r.exc_text, "std::runtime_error: boom");
    r.stack_info = "Stack";
    EXPECT_EQ(Formatter().format(r), "hello you\nstd::runtime_error: boom\nStack");
}

}  // namespace
}  // namespace platform::logging
