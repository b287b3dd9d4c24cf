/*
 * Tests echo against a capturing channel. It covers prefixes from the per-thread indentation,
 * styles that enclose everything but the final line feed, tab expansion, the text forms of values,
 * masking and quiet mode. It also covers failure paths, and checks that the chunks of one call
 * stay together across threads.
 */
#include "velkor/detail/vq/echo.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "Core/App/confidential.hpp"
#include "velkor/detail/vq/echo_test_support.hpp"

namespace vq {
namespace {

using testing::CapturedEcho;

using testing::B;
using testing::R;

class EchoTest : public ::testing::Test {
protected:
    // Declared before out_, so the settings are reset before the capturing channel exists and
    // again after it is gone.
    testing::ConsoleReset reset_;
    CapturedEcho out_;
};

TEST_F(EchoTest, NoValuesWriteTheStyledPrefixAndTheLineFeed) {
    echo(std::vector<platform::Value>{}, out_.options());
    const auto level = echo_indent().scope();
    echo(std::vector<platform::Value>{}, out_.options());
    // At level 0 the prefix is empty but the style still wraps it; at level 1 the four spaces sit
    // inside the bold codes, and the line feed follows the reset.
    EXPECT_EQ(out_.text, B + R + "\n" + B + "    " + R + "\n");
}

TEST_F(EchoTest, TheStyleEnclosesPrefixAndCrButNotTheLineFeed) {
    const auto level = echo_indent().scope();
    echo("x\r\n", out_.options({.end = ""}));
    // The CR stays inside the style; only the final LF is moved after the reset.
    EXPECT_EQ(out_.text, B + "    x\r" + R + "\n");
}

TEST_F(EchoTest, EveryLineOfAMultiLineTextIsIndented) {
    const auto one = echo_indent().scope();
    const auto two = echo_indent().scope();
    echo("a\nb", out_.options());
    EXPECT_EQ(out_.text, B + "        a" + R + "\n" + B + "        b" + R + "\n");
    // "a\nb" plus the default end is cut into two chunks, "a\n" and "b\n", and each one begins a
    // line and so gets the prefix.
    EXPECT_EQ(out_.chunks.size(), 2u);
}

TEST_F(EchoTest, IndentNextLineFollowsTheEndOfEachChunk) {
    const auto level = echo_indent().scope();
    struct Step {
        std::string text;
        std::string end;
        std::string written;
        const char* why;
    };
    // All steps share one channel, so each step's expected prefix depends on how the previous
    // step's output ended.
    const std::vector<Step> steps = {
        {"a", "", "    a", "the first chunk of a thread begins a line"},
        {"b", "\n", "b\n", "no prefix: the previous chunk did not end a line"},
        {"50%", "\r", "    50%\r", "a CR ends the output line too"},
        {"60%", "\r", "    60%\r", "so the next chunk is indented again"},
        {"p\fq", "\n", "    p\fq\n", "a form feed cuts a chunk but does not make the next one indented"},
        {"r\xe2\x80\xa8s", "\n", "    r\xe2\x80\xa8s\n", "nor does a LINE SEPARATOR"},
    };
    // Only the captured text is cleared between steps; indent_next_line carries over on the same
    // state.
    for (const auto& step : steps) {
        out_.text.clear();
        echo(step.text, out_.options({.end = step.end, .style = nullptr}));
        EXPECT_EQ(out_.text, step.written) << step.why;
    }
}

TEST_F(EchoTest, TabsAreExpandedPerChunkAfterThePrefix) {
    const auto level = echo_indent().scope();
    echo("a\tb\n\tx \t", out_.options({.style = nullptr}));
    // Tabs are expanded within each chunk before the prefix is added. "a\t" becomes a plus three
    // spaces, and the leading tab becomes four spaces, so both lines reach column 8 after the
    // prefix. The tab after "x " is left as it is.
    EXPECT_EQ(out_.text, "    a   b\n        x \t\n");
}

TEST_F(EchoTest, SeparatorEndAndTextFormsOfValues) {
    echo({platform::Value(1), platform::Value("a"), platform::Value(true), platform::Value()},
         out_.options({.sep = ",", .end = "!\n", .style = nullptr}));
    // Booleans and the null value take their text forms True and None.
    EXPECT_EQ(out_.text, "1,a,True,None!\n");
}

TEST_F(EchoTest, ConfidentialValuesAreMasked) {
    echo({platform::Value("pw:"), platform::Value(std::make_shared<core::app::ConfidentialStr>("secret"))},
         out_.options({.style = nullptr}));
    // The confidential text shows only as its mask, joined by the default single space.
    EXPECT_EQ(out_.text, "pw: ********\n");
}

TEST_F(EchoTest, EmptyTextWritesNothingAtAll) {
    echo("", out_.options({.end = ""}));
    // Empty text with an empty end gives no chunks at all, so the printer is never called, not
    // even for the prefix.
    EXPECT_TRUE(out_.chunks.empty());
}

TEST_F(EchoTest, QuietModeSilencesAllButForcedCalls) {
    core::cmdline::debug_ctx().set_quiet(true);
    echo("hidden", out_.options());
    EXPECT_EQ(out_.text, "");
    // force skips the quiet check; the earlier unforced call wrote nothing.
    echo("shown", out_.options({.force = true, .style = nullptr}));
    EXPECT_EQ(out_.text, "shown\n");
}

TEST_F(EchoTest, OnSwitchOffDropsThePrefix) {
    const auto level = echo_indent().scope();
    echo_indent().set_on(false);
    echo("a", out_.options({.style = nullptr}));
    // With the switch off the prefix is empty, although the level is 1.
    EXPECT_EQ(out_.text, "a\n");
}

TEST_F(EchoTest, OutputIsOneLevelDeeperUnstyledAndTheLevelComesBackOnFailure) {
    // A null style writes unstyled at one level deeper, and the level is back to 0 once the call
    // returns.
    echo_output("x", nullptr, out_.options());
    EXPECT_EQ(out_.text, "    x\n");
    EXPECT_EQ(echo_indent()(), 0);

    echo_output_lines({platform::Value("a"), platform::Value("b")}, core::cmdline::bold, out_.options());
    // The style argument replaces the options' style for every line.
    EXPECT_EQ(out_.text, "    x\n" + B + "    a" + R + "\n" + B + "    b" + R + "\n");

    // A state whose printer always throws, used to exercise the failure paths.
    EchoState failing(echo_indent(), [](std::string_view) { throw std::runtime_error("disk full"); });
    const EchoOptions to_failing{.get_echo_state = [&]() -> EchoState& { return failing; }};
    // The printer throws inside echo, and the guard in echo_output still brings the level back to
    // 0.
    EXPECT_THROW(echo_output("x", nullptr, to_failing), std::runtime_error);
    EXPECT_EQ(echo_indent()(), 0);
    // The lock was released on the way out.
    EXPECT_THROW(echo("y", to_failing), std::runtime_error);
}

TEST_F(EchoTest, ALineFeedInsideAChunkIsAProgrammingError) {
    // print_line_chunk rejects a chunk with an inner line feed before the printer sees it.
    EXPECT_THROW(out_.state().print_line_chunk("a\nb"), std::logic_error);
}

TEST_F(EchoTest, TheLinesOfOneCallAreNeverSplitOnASharedState) {
    constexpr int THREADS = 4;
    constexpr int CALLS = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            const std::string id = std::to_string(t);
            for (int i = 0; i < CALLS; ++i) {
                // Each call writes three chunks to the same shared state; only the mutex held over
                // the whole call keeps them from interleaving with other threads' chunks.
                echo(id + "a\n" + id + "b\n" + id + "c", out_.options({.style = nullptr}));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(out_.chunks.size(), static_cast<std::size_t>(THREADS * CALLS * 3));
    // Every group of three consecutive chunks must come from one thread and one call.
    for (std::size_t i = 0; i < out_.chunks.size(); i += 3) {
        const char id = out_.chunks[i][0];
        EXPECT_EQ(out_.chunks[i], std::string{id} + "a\n");
        EXPECT_EQ(out_.chunks[i + 1], std::string{id} + "b\n");
        EXPECT_EQ(out_.chunks[i + 2], std::string{id} + "c\n");
    }
}

TEST_F(EchoTest, ThreadsIndentByTheirOwnLevels) {
    const auto level = echo_indent().scope();
    std::string from_thread;
    std::thread worker([&] {
        CapturedEcho own;
        echo("w", own.options({.style = nullptr}));
        from_thread = own.text;
    });
    worker.join();
    echo("m", out_.options({.style = nullptr}));
    // The worker's level is a fresh 0, so it gets no prefix, while the main thread's level 1 gives
    // four spaces.
    EXPECT_EQ(from_thread, "w\n");
    EXPECT_EQ(out_.text, "    m\n");
}

}  // namespace
}  // namespace vq
