/*
 * Runs the console-mode functions against FakeConsole, installed through ScopedConsoleApi, so no
 * real console is touched. Device modes are keyed by device path, and every write is logged as
 * "name=mode" or "handle N=mode", so tests can compare the exact sequence of system calls. SetUp
 * and TearDown drain the process-wide restoration list, so no test sees another's entries. The
 * last two tests cover how terminal size is resolved from the environment, from the platform
 * report and from the 80 by 24 fallback.
 */
#include "Core/Win/console_mode.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Win/console_api.hpp"
#include "Core/Win/terminal.hpp"

namespace core::win {
namespace {

// A console whose device modes and terminal flags the test sets, recording every write.
class FakeConsole : public ConsoleApi {
public:
    // operator[] gives 0 for a device the test never set.
    std::map<std::string, std::uint32_t> modes;
    std::map<std::string, bool> terminals;
    // Compared as a whole, so the order of writes matters.
    std::vector<std::string> writes;
    std::optional<TerminalSize> size;

    std::uint32_t get_device_mode(const StreamInfo& s) override { return modes[std::string(s.device)]; }
    void set_device_mode(const StreamInfo& s, std::uint32_t mode) override {
        modes[std::string(s.device)] = mode;
        writes.push_back(std::string(s.name) + "=" + std::to_string(mode));
    }
    void set_std_handle_mode(int handle, std::uint32_t mode) override {
        writes.push_back("handle " + std::to_string(handle) + "=" + std::to_string(mode));
    }
    bool is_terminal(const StreamInfo& s) override { return terminals[std::string(s.name)]; }
    std::optional<TerminalSize> terminal_size() override { return size; }
};

class ConsoleModeTest : public ::testing::Test {
protected:
    // The fake is already installed here, since members are built before SetUp, so any leftover
    // restorations land in it.
    void SetUp() override { run_console_mode_restorations(); }
    void TearDown() override { run_console_mode_restorations(); }
    FakeConsole console;
    ScopedConsoleApi scope{console};
    // The device path that both "stdout" and "stderr" resolve to, which is why the stderr update
    // below changes this same entry.
    const std::string out = "\\\\.\\CONOUT$";
};

TEST_F(ConsoleModeTest, UpdateSetsOnlyTheMaskedBitsAndRestoresAtExit) {
    // 0b10011 is 19; setting bit 4 gives 0b10111, which is 23.
    console.modes[out] = 0b10011;
    update_console_mode("stdout", ENABLE_VIRTUAL_TERMINAL_PROCESSING, ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    EXPECT_EQ(console.modes[out], 0b10111u);
    EXPECT_EQ(console.writes, std::vector<std::string>{"stdout=23"});
    using R = std::vector<std::pair<std::string, std::uint32_t>>;
    EXPECT_EQ(pending_console_mode_restorations(), (R{{"stdout", 0b10011}}));
    // Clearing a bit that another update set: the newest restoration runs first.
    update_console_mode("stderr", 0, ENABLE_PROCESSED_OUTPUT);
    EXPECT_EQ(console.modes[out], 0b10110u);
    run_console_mode_restorations();
    EXPECT_EQ(console.writes, (std::vector<std::string>{"stdout=23", "stderr=22", "stderr=23", "stdout=19"}));
    EXPECT_EQ(console.modes[out], 0b10011u);
    EXPECT_TRUE(pending_console_mode_restorations().empty());
}

TEST_F(ConsoleModeTest, UpdateWhenTheBitsAgreeDoesNothing) {
    console.modes[out] = ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT;
    update_console_mode("stdout", ENABLE_VIRTUAL_TERMINAL_PROCESSING, ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    EXPECT_TRUE(console.writes.empty());
    EXPECT_TRUE(pending_console_mode_restorations().empty());
}

TEST_F(ConsoleModeTest, StreamModeIsSetOnTheStandardHandle) {
    set_console_stream_mode("stdout");
    set_console_stream_mode("stdin", {.wrap_at_eol = false,
                                      .newline_auto_return = true,
                                      .enable_processed_output = false,
                                      .enable_virtual_terminal_processing = false});
    set_console_stream_mode("stderr", {.enable_processed_output = false});
    // -11, -10 and -12 are the Win32 STD_OUTPUT_HANDLE, STD_INPUT_HANDLE and STD_ERROR_HANDLE. The
    // modes are 15 for the defaults, 0 for stdin with everything off, and 2 | 4 | 8 = 14 for
    // stderr without processed output.
    EXPECT_EQ(console.writes, (std::vector<std::string>{"handle -11=15", "handle -10=0", "handle -12=14"}));
    EXPECT_TRUE(pending_console_mode_restorations().empty());
}

TEST_F(ConsoleModeTest, ContradictoryStreamModeIsRefusedBeforeAnySystemCall) {
    try {
        // newline_auto_return is left at false, so turning virtual-terminal processing off is the
        // contradictory case.
        set_console_stream_mode("stdout", {.enable_virtual_terminal_processing = false});
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "newline_auto_return == False requires enable_virtual_terminal_processing == True");
    }
    EXPECT_TRUE(console.writes.empty());
}

TEST_F(ConsoleModeTest, UnknownStreamNamesAreLookupErrors) {
    EXPECT_THROW(get_console_mode("stdlog"), std::out_of_range);
    EXPECT_THROW(set_console_mode("STDOUT", 1), std::out_of_range);
    // The empty name is unknown too.
    EXPECT_THROW(update_console_mode("", 1, 1), std::out_of_range);
    EXPECT_THROW(set_console_stream_mode("x"), std::out_of_range);
    EXPECT_THROW(is_terminal("stdouts"), std::out_of_range);
    EXPECT_TRUE(console.writes.empty());
}

TEST_F(ConsoleModeTest, InitTurnsOnVirtualTerminalProcessingOnlyForATerminal) {
    // 3 has no virtual-terminal bit, so the one write is 3 | 4 = 7.
    console.modes[out] = 3;
    init();  // both redirected
    EXPECT_TRUE(console.writes.empty());
    // Only stderr is a terminal, yet the expected write goes to stdout.
    console.terminals["stderr"] = true;
    init();
    EXPECT_EQ(console.writes, std::vector<std::string>{"stdout=7"});
    // The bit is already set now, so update_console_mode returns before writing.
    init();  // already on
    EXPECT_EQ(console.writes.size(), 1u);
}

TEST_F(ConsoleModeTest, IsTerminalAsksForTheNamedStream) {
    console.terminals["stdin"] = true;
    EXPECT_TRUE(is_terminal("stdin"));
    EXPECT_FALSE(is_terminal("stdout"));
}

// Each case passes the two environment texts and a reported size, and gives the expected result
// with its reason.
TEST(TerminalSize, EnvironmentPlatformAndFallback) {
    struct Case {
        const char* why;
        std::optional<std::string_view> columns, lines;
        std::optional<TerminalSize> reported;
        int expected_columns, expected_lines;
    };
    const Case cases[] = {
        {"no terminal, no variables", std::nullopt, std::nullopt, std::nullopt, 80, 24},
        {"terminal", std::nullopt, std::nullopt, TerminalSize{120, 40}, 120, 40},
        {"variables win", "100", "50", TerminalSize{120, 40}, 100, 50},
        {"each variable on its own", "100", std::nullopt, TerminalSize{120, 40}, 100, 40},
        {"not positive is ignored", "0", "-3", TerminalSize{120, 40}, 120, 40},
        {"not a number is ignored", "wide", "", std::nullopt, 80, 24},
        {"blanks and plus sign", " +90 ", "30", std::nullopt, 90, 30},
        {"terminal reporting zero", std::nullopt, std::nullopt, TerminalSize{0, 0}, 80, 24},
    };
    for (const auto& c : cases) {
        const TerminalSize s = resolve_terminal_size(c.columns, c.lines, c.reported);
        EXPECT_EQ(s.columns, c.expected_columns) << c.why;
        EXPECT_EQ(s.lines, c.expected_lines) << c.why;
    }
}

// Runs without the fake, so the values come from the real environment; the fallbacks only
// guarantee that they are positive.
TEST(TerminalSize, WidthAndHeightArePositive) {
    EXPECT_GT(width(), 0);
    EXPECT_GT(height(), 0);
}

}  // namespace
}  // namespace core::win
