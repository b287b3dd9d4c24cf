/*
 * Tests argument styling and masking, and each echo form: tool calls and command lines with quotes
 * outside the styles, and quiet mode. It also covers file writes shown line by line, and
 * pushd/popd pairs that close even when the scope throws. Output is captured through the fixture's
 * options and compared as raw text, escape codes included.
 */
#include "velkor/detail/vq/command_echo.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "Core/App/confidential.hpp"
#include "support/temp_dir.hpp"
#include "velkor/detail/vq/echo_test_support.hpp"
#include "velkor/detail/vq/styled_args.hpp"

namespace vq {
namespace {

using testing::B;
using testing::BLUE;
using testing::GREEN;
using testing::R;

// Each test gets a console reset and a capture whose options route echoes into out_.text.
class CommandEchoTest : public ::testing::Test {
protected:
    testing::ConsoleReset reset_;
    testing::CapturedEcho out_;
};

TEST(StyledArgs, RestylingReplacesTheStyleAndNoStyleKeepsValues) {
    const platform::List values = {platform::Value("a"), platform::Value(3)};
    EXPECT_EQ(style_args(values, nullptr), values);

    const platform::List green = style_args(values, core::cmdline::green);
    const platform::List red = style_args(green, core::cmdline::red);
    EXPECT_EQ(styled_args(red)[0].str(), "\x1b[31;1ma" + R);
    // Restyling red over green keeps the original values underneath, so only one style ends up in
    // the text.
    EXPECT_EQ(raw_args(red), values) << "restyling unwraps, it does not nest";
    EXPECT_EQ(red[0].repr(), "'a'");
    EXPECT_EQ(red[0].str(), "\x1b[31;1ma" + R);
}

TEST(StyledArgs, ConfidentialArgumentsAreMaskedBeforeStyling) {
    const platform::Value secret(std::make_shared<core::app::ConfidentialStr>("pw"));
    const platform::List styled = styled_args(style_args({secret, platform::Value("plain")}, core::cmdline::green));
    // The mask is eight characters for a two-character secret, and the styling wraps the mask, not
    // the value.
    EXPECT_EQ(styled[0].str(), GREEN + "********" + R);
    EXPECT_EQ(styled_args({secret})[0].str(), "********") << "unstyled elements are masked too";
}

TEST_F(CommandEchoTest, ACallShowsEachArgumentStyledWithTheQuotesOutside) {
    echo_vq_call({"install-kelomanager", "C:\\dest dir"}, core::cmdline::blue, out_.options());
    EXPECT_EQ(out_.text, BLUE + "install-kelomanager" + R + " \"" + BLUE + "C:\\dest dir" + R + "\"\n");
}

TEST_F(CommandEchoTest, CommandLinesKeepArgumentStylesWithoutAnOverallStyle) {
    echo_cmdline({platform::Value("git"), styled_arg(platform::Value("a b"), core::cmdline::red)}, nullptr,
                 out_.options());
    // With no overall style only the red argument is coloured, and its quotes stay outside the
    // escape codes.
    EXPECT_EQ(out_.text, "git \"\x1b[31;1ma b" + R + "\"\n");
    out_.text.clear();
    // Quiet mode suppresses the line entirely, so the capture stays empty.
    core::cmdline::debug_ctx().set_quiet(true);
    echo_cmdline({platform::Value("x")}, cmdline_style(), out_.options());
    EXPECT_EQ(out_.text, "");
}

TEST_F(CommandEchoTest, WritingAFileShowsOneEchoCommandPerLine) {
    echo_write_file("out.txt", std::string("a\n\nb"), false, out_.options({.style = nullptr}));
    // a\n\nb splits into three chunks; the empty middle one becomes echo. and only the first uses
    // >.
    EXPECT_EQ(out_.text, "echo a> out.txt\necho.>> out.txt\necho b>> out.txt\n");

    out_.text.clear();
    echo_write_file("out.txt", std::string("x\r\n"), true, out_.options());
    // The default options style the whole line, and \r\n is stripped as one boundary.
    EXPECT_EQ(out_.text, B + "echo x>> out.txt" + R + "\n") << "appending starts with >>";

    out_.text.clear();
    echo_write_file("out.txt", std::string(), false, out_.options());
    EXPECT_EQ(out_.text, "") << "empty contents show nothing";
}

TEST_F(CommandEchoTest, WritingAFileWithoutContentsShowsItsPresentText) {
    const test_support::TempDir temp;
    const auto path = temp.write("shown.txt", "one\ntwo\n");
    // append is true here but is ignored because no contents are given.
    echo_write_file(path, std::nullopt, true, out_.options({.style = nullptr}));
    EXPECT_EQ(out_.text, "echo one> " + path.string() + "\necho two>> " + path.string() + "\n")
        << "the file is shown as written anew, even when asked to append";
}

TEST_F(CommandEchoTest, ChangingDirectoryShowsPushdAndPopdAlsoOnError) {
    EXPECT_THROW(
        {
            const EchoCwd guard = echo_cwd(std::filesystem::path("my dir"), out_.options());
            throw std::runtime_error("inner work failed");
        },
        std::runtime_error);
    // popd is printed while the exception unwinds, after pushd, and both are styled through
    // style_scm_args.
    EXPECT_EQ(out_.text, GREEN + "pushd" + R + " \"" + GREEN + "my dir" + R + "\"\n" + GREEN + "popd" + R + "\n");
    out_.text.clear();
    { const EchoCwd none = echo_cwd(std::nullopt, out_.options()); }
    // Without a directory, neither pushd nor popd appears.
    EXPECT_EQ(out_.text, "");
}

}  // namespace
}  // namespace vq
