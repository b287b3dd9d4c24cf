// Console output as a user sees it: the bold "Doing nothing" of nop, quiet mode, and a
// progress bar drawn on a real pseudo-terminal (through script(1), where the system has it).
#include <gtest/gtest.h>

#include <algorithm>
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

RunResult run_on_terminal(const std::string& command_line,
                          std::map<std::string, std::optional<std::string>> extra = {}) {
    return e2e::run_on_terminal(command_line, console_env(std::move(extra)));
}

// What a terminal shows at the end of `shown`, line by line without trailing blanks: text
// overwrites from the cursor, CR goes to the line's start, LF to the next line, and the control
// sequences that progress bars use move and erase (ESC[K erases to the end of the line, ESC[2K
// the whole line, ESC[nA moves up). Other sequences show nothing.
std::vector<std::string> final_screen(const std::string& shown) {
    std::vector<std::vector<std::string>> rows(1);  // each row's cells, one code point each
    std::size_t row = 0;
    std::size_t col = 0;
    for (std::size_t i = 0; i < shown.size();) {
        const char c = shown[i];
        if (c == '\r') {
            col = 0;
            ++i;
        } else if (c == '\n') {
            if (++row == rows.size()) rows.emplace_back();
            ++i;
        } else if (c == '\x1b' && i + 1 < shown.size() && shown[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < shown.size() && !(shown[end] >= '@' && shown[end] <= '~')) ++end;
            const std::string params = shown.substr(i + 2, end - i - 2);
            const char final_byte = end < shown.size() ? shown[end] : '\0';
            if (final_byte == 'K' && params == "2") rows[row].clear();
            if (final_byte == 'K' && (params.empty() || params == "0") && rows[row].size() > col) rows[row].resize(col);
            if (final_byte == 'A') row -= std::min<std::size_t>(row, params.empty() ? 1 : std::stoul(params));
            i = end + 1;
        } else {
            std::size_t len = 1;
            while (i + len < shown.size() && (static_cast<unsigned char>(shown[i + len]) & 0xC0) == 0x80) ++len;
            if (rows[row].size() <= col) rows[row].resize(col + 1, " ");
            rows[row][col++] = shown.substr(i, len);
            i += len;
        }
    }
    std::vector<std::string> lines;
    for (const auto& cells : rows) {
        std::string line;
        for (const auto& cell : cells) line += cell;
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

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

// NO_COLOR takes the colours away, not the cursor and erase sequences: the transient bars of a
// run vanish from the screen instead of leaving their pieces behind.
TEST(Progress, NoColorOnATerminalLeavesNoStylesAndStillErasesTheBars) {
    KELO_REQUIRE_TOOL("script");
    e2e::TempDir dir;
    const std::string dest = e2e::utf8(dir.path() / "dest");
    const RunResult result =
        run_on_terminal(e2e::shell_quoted(e2e::utf8(e2e::kelomanager_exe())) + " extract " + e2e::shell_quoted(dest),
                        {{"NO_COLOR", "1"}});
    ASSERT_EQ(result.status, 0) << result.out;
    static const std::regex sgr("\x1b\\[[0-9;:]*m");
    EXPECT_FALSE(std::regex_search(result.out, sgr)) << "no colour or style reaches the terminal";
    EXPECT_GE(count(result.out, "Getting file info..."), 2u) << "the bars were drawn: " << result.out;
    EXPECT_NE(result.out.find("\r\x1b[2K"), std::string::npos) << "and erased: " << result.out;

    const std::vector<std::string> screen = final_screen(result.out);
    ASSERT_GE(screen.size(), 4u) << result.out;
    EXPECT_EQ(screen[0], "kelomanager extract " + dest);
    std::size_t decompressing = 0;
    for (const std::string& line : screen) {
        EXPECT_EQ(line.find("Getting file info..."), std::string::npos) << "a transient bar stays: " << line;
        const bool bar_line = line.starts_with("        Decompressing...");
        EXPECT_TRUE(bar_line || line.find("\u2501") == std::string::npos) << "a piece of a bar is left: " << line;
        decompressing += bar_line;
    }
    EXPECT_EQ(decompressing, 1u) << "the lasting bar stays, once";
    EXPECT_EQ(screen.back(), "    Binaries extracted successfully.");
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
