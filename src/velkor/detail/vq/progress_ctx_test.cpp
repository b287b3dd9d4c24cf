/*
 * Tests that bars take echo's indentation and default to transient. They check that an error from
 * the body stops the display first, that quiet mode shows nothing, and that a bar without a
 * console draws through the echo channel. Most cases draw on a recording console with a fixed
 * width of 60 and no colour. They read a clock that the test moves, so elapsed times in the output
 * are exact.
 */
#include "velkor/detail/vq/progress_ctx.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "velkor/detail/vq/echo_test_support.hpp"
#include "velkor/detail/vq/env_options.hpp"
#include "velkor/detail/vq/terminal_detection.hpp"

namespace vq {
namespace {

// Bars draw on a recording console and read a clock that the test moves.
class ProgressCtxTest : public ::testing::Test {
protected:
    // Writes are appended to written_. The console reports a terminal so the bar draws live, and
    // colour is off so the output holds cursor codes but no colour codes.
    platform::term::ProgressSettings on_terminal(platform::term::ProgressSettings base = {}) {
        base.console = platform::term::ProgressConsole{
            .write = [this](std::string_view text) { written_.append(text); },
            .is_terminal = true,
            .width = [] { return std::int64_t{60}; },
            .color = false,
        };
        return with_clock(std::move(base));
    }
    // The clock is read through the lambda at each call, so adding to clock_ changes the elapsed
    // time the display sees.
    platform::term::ProgressSettings with_clock(platform::term::ProgressSettings base = {}) {
        base.get_time = [this] { return clock_; };
        return base;
    }

    testing::ConsoleReset reset_;
    std::string written_;
    double clock_ = 1000.0;
};

TEST_F(ProgressCtxTest, TheCaptionIsIndentedLikeEchoEvenWithTheSwitchOff) {
    // One indentation level, which shows as four spaces in the expected caption.
    const auto level = echo_indent().scope();
    echo_indent().set_on(false);
    const ProgressScope bar = progress_ctx("Decompressing...", 3, on_terminal());
    ASSERT_NE(bar.display(), nullptr);
    EXPECT_EQ(bar.display()->task(0).description, "    Decompressing...");
    // The first drawn line begins with the indented caption and a space before the bar.
    EXPECT_TRUE(written_.starts_with("    Decompressing... "));
}

TEST_F(ProgressCtxTest, TransientByDefaultUnlessToldOtherwise) {
    {
        const ProgressScope bar = progress_ctx("Hashing", 2, on_terminal());
        bar.advance(2);
    }
    // A transient bar ends by returning the cursor and erasing the line.
    EXPECT_TRUE(written_.ends_with("\r\x1b[2K"));
    written_.clear();
    {
        const ProgressScope bar = progress_ctx("Extracting", 2, on_terminal({.transient = false}));
        bar(1);
        // 65 seconds pass, so the final line shows an elapsed 0:01:05.
        clock_ += 65;
        bar.advance_function()(1);
        // One step by call operator plus one through advance_function gives 2 of 2.
        EXPECT_EQ(bar.display()->task(0).completed, 2);
    }
    // A lasting bar ends with its full line and a newline instead of an erase.
    EXPECT_TRUE(written_.ends_with("100% 0:01:05\x1b[K\n")) << "the finished bar stays: " << written_;
}

TEST_F(ProgressCtxTest, AnErrorStopsTheDisplayBeforeItReachesTheCaller) {
    // Starts true so the test also fails if the catch block never runs.
    bool was_live_when_caught = true;
    try {
        progress_ctx("Work", 5, on_terminal(), [](const AdvanceProgressFunction& advance) {
            advance(1);
            throw std::runtime_error("failed");
        });
    } catch (const std::runtime_error&) {
        // At the catch the erase codes are already written, so the display stopped during
        // unwinding.
        was_live_when_caught = !written_.ends_with("\r\x1b[2K");
    }
    EXPECT_FALSE(was_live_when_caught);
}

TEST_F(ProgressCtxTest, QuietModeShowsNothingAndAdvancingDoesNothing) {
    core::cmdline::debug_ctx().set_quiet(true);
    bool ran = false;
    progress_ctx("Hidden", 3, on_terminal(), [&](const AdvanceProgressFunction& advance) {
        advance(1);
        // Advancing far past the total has no effect, because there is no display to advance.
        advance(100);
        ran = true;
    });
    const ProgressScope bar = progress_ctx("Hidden", 3, on_terminal());
    // update on a quiet scope is also a no-op.
    bar.update({.description = "x", .refresh = true});
    EXPECT_TRUE(ran);
    EXPECT_EQ(bar.display(), nullptr);
    EXPECT_EQ(written_, "");
}

TEST_F(ProgressCtxTest, WithoutAConsoleItDrawsThroughTheEchoChannel) {
    // Standard output taken as no terminal: nothing while live, nothing for a transient bar at
    // the end; a lasting bar leaves its final line, through the thread's echo state.
    set_env_reader_for_tests([](const std::string& name) -> std::optional<std::string> {
        if (name == "VQ_STDOUT_IS_TERMINAL") return "false";
        return std::nullopt;
    });
    // Clears kept answers so the override above is actually read.
    reset_terminal_answers_for_tests();
    ::testing::internal::CaptureStdout();
    {
        // No settings means no console, so the echo state's console is used: no terminal, so
        // nothing is drawn while live and a transient bar leaves nothing.
        const ProgressScope bar = progress_ctx("Quiet bar", 1);
        bar.advance(1);
    }
    {
        // The markup is dropped because colour is off, which is why the output starts with plain
        // "Lasting bar".
        const ProgressScope bar = progress_ctx("Lasting [b]bar[/b]", 1, with_clock({.transient = false}));
        clock_ += 3;
        bar.advance(1);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    set_env_reader_for_tests(nullptr);
    reset_terminal_answers_for_tests();
    // The output starts with the lasting caption, which shows the transient bar wrote nothing at
    // all.
    EXPECT_TRUE(out.starts_with("Lasting bar ")) << out;
    EXPECT_TRUE(out.ends_with("100% 0:00:03\n")) << out;
    // Neither cursor nor colour codes reach a non-terminal.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace vq
