/*
 * Tests the adapter against a logger named "adapter" that is set to INFO and has a recording
 * handler, with logging reset before and after each test. Lazy messages run only at enabled
 * levels, may emit several records at the call's level and location, and receive the call's
 * arguments and keywords. Text messages are formatted only when enabled. A separate test checks
 * that the logging globals keep their first value.
 */
#include "Core/Logging/callable_msg_logger_adapter.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/logging_globals.hpp"
#include "Platform/Logging/recording_handler.hpp"

namespace core::logging {
namespace {

namespace pl = platform::logging;

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        pl::reset_logging();
        pl::get_logger("adapter").addHandler(recorder);
        pl::get_logger("adapter").setLevel(INFO);
    }
    void TearDown() override { pl::reset_logging(); }
    std::shared_ptr<pl::RecordingHandler> recorder = std::make_shared<pl::RecordingHandler>();
};

TEST_F(AdapterTest, LazyMessageAtDisabledLevelIsNeverCalled) {
    const auto log = getLogger("adapter");
    int calls = 0;
    // DEBUG is below the INFO level set in SetUp, so the callable must never run.
    log.debug([&](const LogFn&) { ++calls; });
    EXPECT_EQ(calls, 0);
    log.info([&](const LogFn& emit) {
        ++calls;
        emit("x");
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(AdapterTest, LazyMessageMayEmitSeveralRecordsAtTheCallsLevelAndLocation) {
    const auto log = getLogger("adapter");
    // Message's default source location is taken where the adapter is called, which is the next
    // line, and both records must carry that line.
    const int line = __LINE__ + 1;
    log.warning([](const LogFn& emit) {
        emit("%s", std::string(10, '-'));
        emit("User invoked: %s", "kelomanager extract D");
    });
    ASSERT_EQ(recorder->records.size(), 2U);
    EXPECT_EQ(recorder->records[0].message, "----------");
    EXPECT_EQ(recorder->records[1].message, "User invoked: kelomanager extract D");
    for (const auto& r : recorder->records) {
        EXPECT_EQ(r.levelno, WARNING);
        EXPECT_EQ(r.lineno, line);
        EXPECT_EQ(r.filename, "callable_msg_logger_adapter_test.cpp");
    }
}

TEST_F(AdapterTest, LazyMessageReceivesTheCallsArgumentsAndKeywords) {
    const auto log = getLogger("adapter");
    // The one Value fits the one-value lazy form. Extra is collected into the options rather than
    // the arguments, so the arity check sees exactly one.
    log.error(
        [](const LogFn& emit, const platform::Value& config) { emit("Final logging configuration:\n%s", config); },
        platform::Value("cfg"), Extra{platform::Mapping{{platform::Value("k"), platform::Value(1)}}});
    ASSERT_EQ(recorder->records.size(), 1U);
    EXPECT_EQ(recorder->records[0].message, "Final logging configuration:\ncfg");
    EXPECT_EQ(recorder->records[0].field("k"), platform::Value(1));
}

TEST_F(AdapterTest, TextMessagesRenderOnlyWhenEnabledAndKeepTheCallersLocation) {
    const auto log = getLogger("adapter");
    // A %d given text would fail to render, but at DEBUG the format is never applied.
    log.debug("%d", "not rendered, so no error");
    const int line = __LINE__ + 1;
    log.info("a %s b %d", "x", 2);
    ASSERT_EQ(recorder->records.size(), 1U);
    EXPECT_EQ(recorder->records[0].message, "a x b 2");
    EXPECT_EQ(recorder->records[0].lineno, line);
    // The function name comes from the calling site, which is inside gtest's generated TestBody.
    EXPECT_EQ(recorder->records[0].funcName.find("TestBody") != std::string::npos, true);
}

TEST_F(AdapterTest, ChildAndEnabledQueriesGoToTheWrappedLogger) {
    const auto log = getLogger("kelomanager");
    // getChild joins the names with a full stop and wraps the facility's own logger of that name,
    // not a new one.
    EXPECT_EQ(log.getChild("entry-point").name(), "kelomanager.entry-point");
    EXPECT_EQ(&log.getChild("entry-point").logger(), &pl::get_logger("kelomanager.entry-point"));
    EXPECT_TRUE(getLogger("adapter").isEnabledFor(INFO));
    EXPECT_FALSE(getLogger("adapter").isEnabledFor(DEBUG));
}

TEST(LoggingGlobals, FirstValueStays) {
    reset_logging_globals();
    set_logging_level("INFO");
    // The second setting is ignored because the first value stays.
    set_logging_level("DEBUG");
    EXPECT_EQ(logging_level(), "INFO");
    set_exe_filename_provider([] { return std::filesystem::path("/opt/k/kelomanager.exe"); });
    // Without an argument the name is derived from the executable path: both the ".exe" path and
    // the path without an extension give a ".log" file beside it. The later explicit name is
    // ignored.
    set_log_filename();
    set_log_filename(std::filesystem::path("other.log"));
    EXPECT_EQ(log_filename(), "/opt/k/kelomanager.log");
    reset_logging_globals();
    set_exe_filename_provider([] { return std::filesystem::path("/opt/k/kelomanager"); });
    set_log_filename();
    EXPECT_EQ(log_filename(), "/opt/k/kelomanager.log");
    reset_logging_globals();
}

}  // namespace
}  // namespace core::logging
