/*
 * Tests the questions by feeding answers from a temporary file and capturing standard output.
 * Prompts are compared byte for byte, colour codes included.
 */
#include "velkor/detail/vq/user_input.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "velkor/detail/vq/echo_test_support.hpp"

namespace vq {
namespace {

// Answers come from a stream filled beforehand; prompts go to standard output, which the test
// captures.
class UserInputTest : public ::testing::Test {
protected:
    void give(const std::string& answers) {
        // The file is written and rewound so that reads start at the first answer.
        input_ = std::tmpfile();
        ASSERT_NE(input_, nullptr);
        std::fputs(answers.c_str(), input_);
        std::rewind(input_);
        set_input_stream_for_tests(input_);
        ::testing::internal::CaptureStdout();
    }
    std::string shown() { return ::testing::internal::GetCapturedStdout(); }
    void TearDown() override {
        set_input_stream_for_tests(nullptr);
        // The file is closed only after standard input is restored.
        if (input_) std::fclose(input_);
    }

    testing::ConsoleReset reset_;
    std::FILE* input_ = nullptr;
};

TEST_F(UserInputTest, AskUserRepeatsUntilItGetsAnAnswer) {
    core::cmdline::debug_ctx().set_quiet(true);  // prompts are forced
    // "maybe" is invalid and " y" is not trimmed, so "Y" is the first accepted answer, after three
    // prompts.
    give("maybe\n y\nY\n");
    const bool answer = ask_user("Continue?");
    // The whole prompt is bold, with the choices in dark yellow inside it.
    const std::string prompt = "\x1b[1mContinue? (\x1b[33my/n\x1b[0m): \x1b[0m";
    EXPECT_TRUE(answer);
    EXPECT_EQ(shown(), prompt + prompt + prompt) << "\"maybe\" and \" y\" are asked again";
}

TEST_F(UserInputTest, AnEmptyAnswerTakesTheDefault) {
    // "\n" takes the default true; "\r\n" loses its CR and takes the default false; "\n" without a
    // default asks again; "n" answers no.
    give("\n\r\n\nn\n");
    EXPECT_TRUE(ask_user("Go", true));
    EXPECT_FALSE(ask_user("Go", false));
    EXPECT_FALSE(ask_user("Go")) << "no default: the empty answer asks again";
    EXPECT_EQ(shown(),
              "\x1b[1mGo (\x1b[33mY/n\x1b[0m): \x1b[0m\x1b[1mGo (\x1b[33my/N\x1b[0m): \x1b[0m" +
                  std::string("\x1b[1mGo (\x1b[33my/n\x1b[0m): \x1b[0m\x1b[1mGo (\x1b[33my/n\x1b[0m): \x1b[0m"));
}

TEST_F(UserInputTest, UserInputPromptsInDarkYellowAndTheNextLineIsIndented) {
    give("secret\n");
    const auto level = echo_indent().scope();
    // With a test stream, read_input_line reads directly even though password is set, so no echo
    // change and no extra line feed.
    EXPECT_EQ(user_input("Password", core::cmdline::dark_yellow, true), "secret");
    // The answer marks the next echoed line for indentation.
    EXPECT_TRUE(get_thread_local_echo_state().indent_next_line());
    // The prompt carries the four-space indentation inside its colour codes.
    EXPECT_EQ(shown(), "\x1b[33m    Password: \x1b[0m") << "a stream that is no terminal gets no extra line feed";
}

TEST_F(UserInputTest, TheEndOfInputIsAnError) {
    // The first read meets end of input with no bytes, so EndOfInput escapes ask_user's loop.
    give("");
    EXPECT_THROW(ask_user("Continue?"), EndOfInput);
    // Ends the capture that give started.
    shown();
}

}  // namespace
}  // namespace vq
