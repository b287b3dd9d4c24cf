/*
 * Tests LiveConsole with progress displays that draw on a fake Screen. It checks that other output
 * clears the live lines and that they are drawn again below it. It checks that only the first live
 * owner is written around, while a second display's screen gets none of that output. Nested
 * write_above calls go straight through. clear_lines is checked for zero, one and three lines.
 */
#include "Platform/Term/live_console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Term/progress_display.hpp"

namespace platform::term {
namespace {

// One terminal that a display and other output share; each write is kept apart as well.
struct Screen {
    // Everything written, in order, so that the tail after a point can be compared.
    std::string text;
    // Each write kept on its own, so that one drawing can be taken by itself.
    std::vector<std::string> writes;
    // A fixed clock for the display, so that its drawings do not depend on real time.
    double time = 100.0;

    // Settings that write to this screen through the shared console, as a 60-column terminal
    // without colour. transient chooses whether stopping erases the display.
    ProgressSettings settings(LiveConsole& console, bool transient) {
        ProgressSettings s;
        s.console = ProgressConsole{
            .write =
                [this](std::string_view t) {
                    text.append(t);
                    writes.emplace_back(t);
                },
            .is_terminal = true,
            .width = [] { return std::int64_t{60}; },
            .color = false,
            .shared = &console,
        };
        s.get_time = [this] { return time; };
        s.transient = transient;
        return s;
    }
    // Writes a line straight to the screen, as a log handler would from inside write_above.
    void record(const std::string& line) { text += line + "\n"; }
};

const std::string CLEAR_TWO_LINES = "\r\x1b[2K\x1b[1A\x1b[2K";

TEST(LiveConsole, OtherOutputClearsTheLiveLinesAndTheyAreDrawnAgainBelowIt) {
    LiveConsole console;
    Screen screen;
    {
        ProgressDisplay display(screen.settings(console, false));
        const LiveProgress live(display);
        const auto first = display.add_task("First", 4);
        display.add_task("Second", 4);
        display.advance(first, 1);
        // With two task lines, a redraw begins by going back up one line to the start of the first
        // bar.
        const std::string last_drawing = screen.writes.back();
        ASSERT_TRUE(last_drawing.starts_with("\r\x1b[1A")) << "two lines, redrawn from the first";

        const std::size_t before = screen.text.size();
        console.write_above([&] { screen.record("Error extracting a"); });
        // Expected order: both lines are cleared, then the record, then the last drawing without
        // its leading return and move up, which is how a fresh drawing from an empty line begins.
        EXPECT_EQ(screen.text.substr(before),
                  CLEAR_TWO_LINES + "Error extracting a\n" + last_drawing.substr(std::string("\r\x1b[1A").size()))
            << "cleared, the record on the first bar line, the bars drawn afresh below it";

        display.advance(first, 1);
        EXPECT_TRUE(screen.writes.back().starts_with("\r\x1b[1A")) << "the display still knows where its lines are";
    }
    // Leaving the scope ends live and then display; a lasting display ends its last line, so that
    // later output starts below it.
    EXPECT_TRUE(screen.text.ends_with("\x1b[K\n")) << "a lasting display ends its last line";

    const std::size_t after_stop = screen.text.size();
    console.write_above([&] { screen.record("later"); });
    EXPECT_EQ(screen.text.substr(after_stop), "later\n") << "a stopped display's lines are left alone";
}

TEST(LiveConsole, OnlyTheFirstLiveDisplayIsWrittenAroundAndNestedWritesGoStraightThrough) {
    LiveConsole console;
    Screen screen;
    ProgressDisplay display(screen.settings(console, true));
    display.add_task("Bar", 2);
    display.start();
    const std::string fresh = screen.writes.back();  // the first drawing, from the start of a line
    Screen other_screen;
    ProgressDisplay other(other_screen.settings(console, true));
    other.add_task("Other", 2);
    // other starts while display already holds the region, so its lines are never written around.
    other.start();

    const std::size_t before = screen.text.size();
    console.write_above([&] {
        screen.record("outer");
        console.write_above([&] { screen.record("inner"); });
    });
    // The single bar line is cleared once. The inner call only records, since a write is already
    // in progress, and fresh is drawn once after both.
    EXPECT_EQ(screen.text.substr(before),
              "\r\x1b[2K"
              "outer\ninner\n" +
                  fresh);
    EXPECT_EQ(other_screen.text.find("outer"), std::string::npos);

    other.stop();
    display.stop();
    // Stopping a transient display ends its region with the clearing of its one line.
    EXPECT_TRUE(screen.text.ends_with(fresh + "\r\x1b[2K")) << "a transient display erases itself";
    const std::size_t after = screen.text.size();
    console.write_above([&] { screen.record("plain"); });
    // With both displays stopped no region is live, so output passes through unchanged.
    EXPECT_EQ(screen.text.substr(after), "plain\n");
}

TEST(LiveConsole, ClearingLeavesTheCursorAtTheStartOfTheFirstLine) {
    EXPECT_EQ(LiveConsole::clear_lines(0), "");
    EXPECT_EQ(LiveConsole::clear_lines(1), "\r\x1b[2K");
    // Three lines: clear the current one, then twice move up and clear that one.
    EXPECT_EQ(LiveConsole::clear_lines(3), "\r\x1b[2K\x1b[1A\x1b[2K\x1b[1A\x1b[2K");
}

}  // namespace
}  // namespace platform::term
