/*
 * Drives a ProgressDisplay through a FakeConsole that captures every write and supplies a width
 * and a clock the test sets, so layouts, redraw counts and time columns are checked without a real
 * terminal. Most tests run the display inside a LiveProgress scope and inspect the captured text
 * after it ends, since the final state is written when the display stops. Line lengths are
 * measured in code points so the multibyte bar and ellipsis characters count as one column.
 */
#include "Platform/Term/progress_display.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace platform::term {
namespace {

// A console that records what is written, and a clock the test moves.
struct FakeConsole {
    std::string written;
    std::int64_t columns = 60;
    double time = 100.0;

    // Returns `base` with its console and clock pointed at this object; the lambdas capture
    // `this`, so the FakeConsole must outlive any display built from these settings. Colour
    // follows `terminal`, so non-terminal output carries no styling.
    ProgressSettings settings(bool terminal, ProgressSettings base = {}) {
        base.console = ProgressConsole{
            .write = [this](std::string_view text) { written.append(text); },
            .is_terminal = terminal,
            .width = [this] { return columns; },
            .color = terminal,
        };
        base.get_time = [this] { return time; };
        return base;
    }
};

std::size_t count(const std::string& text, std::string_view piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

std::int64_t code_points(std::string_view text) {
    std::int64_t n = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "━" and "…" count once
    // each.
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(ProgressDisplay, PlainLineHasTheFiveColumnsAndFillsTheWidth) {
    FakeConsole console;
    ProgressDisplay display(console.settings(false));
    const auto task = display.add_task("Hashing...", 4);
    console.time += 2;
    display.update(task, {.completed = 1});
    const std::string line = display.render_lines(59).at(0);
    EXPECT_EQ(code_points(line), 59);
    EXPECT_TRUE(line.starts_with("Hashing... ")) << line;
    // One of 4 steps done in 2 seconds is 0.5 steps per second, so the 3 remaining steps take 6
    // seconds.
    EXPECT_TRUE(line.ends_with(" 25% 0:00:06")) << "remaining time from the speed so far: " << line;
    EXPECT_NE(line.find("━"), std::string::npos);

    console.time += 1;
    display.update(task, {.advance = 3});
    EXPECT_TRUE(display.task(task).finished());
    // The task finished 3 seconds after it was added, and a finished task shows elapsed instead of
    // remaining time.
    EXPECT_TRUE(display.render_lines(59).at(0).ends_with("100% 0:00:03")) << "elapsed time once finished";

    display.add_task("Reading", std::nullopt, 50);
    console.time += 10;
    // The task starts at 50 steps and 10 seconds pass, so 50 / 10 gives the 5.0 it/s shown in
    // place of a percentage, and the time column shows dashes with no total.
    EXPECT_TRUE(display.render_lines(59).at(1).ends_with(" 5.0 it/s -:--:--")) << "speed without a total";
}

// A width from the environment can be anything a 64-bit number holds; each redraw writes a
// whole line, so the layout stays within a bound.
TEST(ProgressDisplay, LinesStayWithinTheLayoutBoundWhateverTheWidth) {
    // Both int64 extremes, zero, a negative width and values just above the bound must each give a
    // line of 1 to MAX_LAYOUT_WIDTH code points.
    for (const std::int64_t columns :
         {std::numeric_limits<std::int64_t>::max(), std::int64_t{1'000'000}, MAX_LAYOUT_WIDTH + 1, std::int64_t{0},
          std::int64_t{-5}, std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(columns);
        FakeConsole console;
        console.columns = columns;
        ProgressSettings settings = console.settings(true);
        settings.console->color = false;  // columns are counted in plain text
        ProgressDisplay display(settings);
        const auto task = display.add_task("Hashing...", 4);
        {
            const LiveProgress live(display);
            display.advance(task, 1);
        }
        EXPECT_LE(code_points(display.render_lines(columns).at(0)), MAX_LAYOUT_WIDTH);
        EXPECT_GE(code_points(display.render_lines(columns).at(0)), 1);
        EXPECT_LT(console.written.size(), std::size_t{64} * 1024) << "a few bounded lines were drawn";
    }
}

TEST(ProgressDisplay, NothingIsDrawnWhileLiveWhenNotATerminalAndTheEndStateOnce) {
    FakeConsole console;
    {
        ProgressDisplay display(console.settings(false));
        const LiveProgress live(display);
        const auto task = display.add_task("[b]Copying[/b]", 3);
        for (int i = 0; i < 3; ++i) display.advance(task, 1);
        // On a non-terminal, neither the start draw nor the advances write anything while live.
        EXPECT_EQ(console.written, "");
    }
    // `live` is destroyed before `display`, so LiveProgress stops it and the final state is
    // written as a single line.
    EXPECT_EQ(count(console.written, "\n"), 1u);
    EXPECT_TRUE(console.written.starts_with("Copying ")) << "markup is read, not shown";
    EXPECT_TRUE(console.written.ends_with("100% 0:00:00\n"));
    EXPECT_EQ(console.written.find('\x1b'), std::string::npos) << "no control sequences in captured output";

    FakeConsole transient_console;
    {
        ProgressDisplay display(transient_console.settings(false, {.transient = true}));
        const LiveProgress live(display);
        display.advance(display.add_task("x", 1), 1);
    }
    // A transient display on a non-terminal writes nothing at all, not even its final state.
    EXPECT_EQ(transient_console.written, "");
}

TEST(ProgressDisplay, OnATerminalItRedrawsOneLineInPlaceAndStopsOnErrors) {
    FakeConsole console;
    // The exception leaves the scope and LiveProgress's destructor stops the display during
    // unwinding, so the final line is still written.
    try {
        ProgressDisplay display(console.settings(true));
        const LiveProgress live(display);
        const auto task = display.add_task("    [progress.description]Work", 2);
        display.advance(task, 1);
        display.advance(task, 1);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {}
    EXPECT_TRUE(console.written.starts_with("    Work")) << "the caption keeps its indentation";
    EXPECT_EQ(count(console.written, "\n"), 1u) << "one line, redrawn with CR";
    EXPECT_GE(count(console.written, "\r"), 2u);
    EXPECT_TRUE(console.written.ends_with("\x1b[K\n"));
    EXPECT_NE(console.written.find("100%"), std::string::npos);

    FakeConsole transient;
    {
        ProgressDisplay display(transient.settings(true, {.transient = true}));
        const LiveProgress live(display);
        display.advance(display.add_task("x", 1), 1);
    }
    // Stopping a transient display ends with a carriage return and an erase-line sequence and
    // writes no newline.
    EXPECT_TRUE(transient.written.ends_with("\r\x1b[2K")) << "a transient bar erases its line";
    EXPECT_EQ(count(transient.written, "\n"), 0u);
}

TEST(ProgressDisplay, RedrawsOnlyWhenTheDrawnTextWouldChange) {
    FakeConsole console;
    ProgressDisplay display(console.settings(true));
    const LiveProgress live(display);
    // The clock never moves here, so only visible changes can redraw: a million single-step
    // advances change the percentage about 100 times plus once per filled bar cell.
    const auto task = display.add_task("Many", 1'000'000);
    for (int i = 0; i < 1'000'000; ++i) display.advance(task, 1);
    EXPECT_EQ(display.task(task).completed, 1'000'000);
    EXPECT_LT(display.draw_count(), 400u) << "a redraw per percent and bar cell, not per advance";
    EXPECT_NE(console.written.rfind("100%"), std::string::npos);
}

TEST(ProgressDisplay, TimeAloneRedrawsAtTheRefreshRateAndZeroMeansTen) {
    FakeConsole console;
    // A rate of 0 falls back to 10 per second, one redraw per 0.1 s; with a total of 1e9 one step
    // changes neither percentage nor bar, so 0.05 s causes no redraw and 0.11 s causes exactly
    // one.
    ProgressDisplay display(console.settings(true, {.refresh_per_second = 0}));
    const LiveProgress live(display);
    const auto task = display.add_task("Slow", 1e9);
    const std::size_t after_start = display.draw_count();
    console.time += 0.05;
    display.advance(task, 1);
    EXPECT_EQ(display.draw_count(), after_start);
    console.time += 0.06;
    display.advance(task, 1);
    EXPECT_EQ(display.draw_count(), after_start + 1);
}

TEST(ProgressDisplay, ANarrowConsoleShortensTheCaptionAndBadSettingsAreRefused) {
    FakeConsole console;
    ProgressDisplay display(console.settings(false));
    display.add_task("A rather long caption for a narrow console", 10);
    // 30 columns leave too little room for the whole caption, so it is cut and marked with an
    // ellipsis while the line still fills exactly 30 columns.
    const std::string line = display.render_lines(30).at(0);
    EXPECT_EQ(code_points(line), 30);
    EXPECT_NE(line.find("…"), std::string::npos);

    EXPECT_THROW(ProgressDisplay(ProgressSettings{.auto_refresh = true}), std::invalid_argument);
    // "no" is neither an attribute nor a colour, so the definition is rejected as markup.
    EXPECT_THROW(ProgressDisplay(ProgressSettings{.style = "no such style"}), MarkupError);
}

TEST(FormatClock, HoursMinutesSeconds) {
    EXPECT_EQ(format_clock(0), "0:00:00");
    // 3723.9 s is 1 hour, 2 minutes and 3 seconds; the fraction is dropped, not rounded.
    EXPECT_EQ(format_clock(3723.9), "1:02:03");
    EXPECT_EQ(format_clock(-5), "0:00:00");
}

}  // namespace
}  // namespace platform::term
