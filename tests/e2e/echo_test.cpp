// Console output as a user sees it: the bold "Doing nothing" of nop, quiet mode, and a
// progress bar drawn on a real pseudo-terminal (through script(1), where the system has it).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "e2e_support.hpp"
#include "support/required_tool.hpp"

namespace {

using e2e::RunOptions;
using e2e::RunResult;

const std::string BOLD = "\x1b[1m";
const std::string RESET = "\x1b[0m";

RunOptions console_env(std::map<std::string, std::optional<std::string>> extra = {}) {
    RunOptions options;
    options.env = {{"COLUMNS", "80"},
                   {"NO_COLOR", std::nullopt},
                   {"FORCE_COLOR", std::nullopt},
                   {"VQ_STDOUT_IS_TERMINAL", std::nullopt},
                   {"VQ_STDOUT_WIDTH", std::nullopt},
                   {"KELOMANAGER_QUIET", std::nullopt}};
    for (auto& [name, value] : extra) options.env[name] = value;
    return options;
}

RunResult run_on_terminal(const std::string& command_line) { return e2e::run_on_terminal(command_line, console_env()); }

std::filesystem::path progress_bench() {
    const auto base = std::filesystem::path(KELO_BINARY_DIR) / "bench" / "progress_bench";
    return std::filesystem::exists(base) ? base : std::filesystem::path(base).replace_extension(".exe");
}

std::size_t count(const std::string& text, std::string_view piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

TEST(Echo, NopWritesDoingNothingInBoldWhenColourIsForced) {
    const RunResult result =
        e2e::run(e2e::kelomanager_exe(), {e2e::kelomanager_exe().string(), "n"}, console_env({{"FORCE_COLOR", "1"}}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, BOLD + "Doing nothing" + RESET + "\n");
}

TEST(Echo, QuietNopWritesNothing) {
    const RunResult result = e2e::run(e2e::kelomanager_exe(), {e2e::kelomanager_exe().string(), "-q", "n"},
                                      console_env({{"FORCE_COLOR", "1"}}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST(Echo, NopWritesDoingNothingInBoldOnATerminal) {
    KELO_REQUIRE_TOOL("script");
    const RunResult result = run_on_terminal(e2e::utf8(e2e::kelomanager_exe()) + " n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, BOLD + "Doing nothing" + RESET + "\r\n");
}

TEST(Progress, OnATerminalTheBarIsIndentedRedrawnInPlaceAndRemovedWhenTransient) {
    KELO_REQUIRE_TOOL("script");
    ASSERT_TRUE(std::filesystem::exists(progress_bench())) << "build the progress_bench target";
    const RunResult result = run_on_terminal(e2e::utf8(progress_bench()) + " show 40");
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string before = BOLD + "before" + RESET + "\r\n";
    const std::string after = BOLD + "after" + RESET + "\r\n";
    ASSERT_TRUE(result.out.starts_with(before)) << result.out;
    ASSERT_TRUE(result.out.ends_with(after)) << result.out;
    const std::string bar = result.out.substr(before.size(), result.out.size() - before.size() - after.size());
    EXPECT_TRUE(bar.starts_with("    ")) << "the caption is indented like echo: " << bar;
    EXPECT_NE(bar.find("Decompressing..."), std::string::npos);
    EXPECT_NE(bar.find("100%"), std::string::npos) << "the bar ends at exactly its total";
    EXPECT_EQ(bar.find("101%"), std::string::npos);
    EXPECT_EQ(count(bar, "\n"), 0u) << "redrawn on one line";
    EXPECT_TRUE(bar.ends_with("\r\x1b[2K")) << "a transient bar erases itself";
}

TEST(Progress, OnATerminalALastingBarStaysInItsFinalState) {
    KELO_REQUIRE_TOOL("script");
    ASSERT_TRUE(std::filesystem::exists(progress_bench())) << "build the progress_bench target";
    const RunResult result = run_on_terminal(e2e::utf8(progress_bench()) + " show 7 lasting");
    ASSERT_EQ(result.status, 0) << result.out;
    const auto last_bar = result.out.rfind("\r    ");
    ASSERT_NE(last_bar, std::string::npos) << result.out;
    const std::string final_state = result.out.substr(last_bar);
    EXPECT_NE(final_state.find("100%"), std::string::npos) << final_state;
    EXPECT_NE(final_state.find("\x1b[K\r\n" + BOLD + "after"), std::string::npos) << final_state;
}

TEST(Progress, CapturedOutputOfANonTerminalRunHoldsNoControlSequences) {
    ASSERT_TRUE(std::filesystem::exists(progress_bench())) << "build the progress_bench target";
    const RunResult result =
        e2e::run(progress_bench(), {e2e::utf8(progress_bench()), "show", "40", "lasting"}, console_env());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = e2e::lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    // The program takes its times from the real clock, which a run from outside cannot set, and a
    // busy machine may take a second or more for the bar: the elapsed-time column is checked for
    // its form, then compared as "H:MM:SS"; everything else on the 80 columns is exact.
    static const std::regex elapsed(" [0-9]+:[0-5][0-9]:[0-5][0-9]$");
    EXPECT_TRUE(std::regex_search(lines[1], elapsed)) << lines[1];
    std::string full_bar;
    for (int i = 0; i < 44; ++i) full_bar += "\u2501";  // ━
    EXPECT_EQ(std::regex_replace(lines[1], elapsed, " H:MM:SS"), "    Decompressing...   " + full_bar + " 100% H:MM:SS")
        << "the bar line is plain and complete";
}

}  // namespace
