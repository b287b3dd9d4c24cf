/*
 * Tests the environment overrides of terminal detection. SetUp routes variable reads to env_,
 * clears the kept answers and the warning history, and records warnings instead of printing them;
 * TearDown puts the real reader, answers and printer back. The cases cover the default-width
 * warning, the kept answers, a false override, errors repeated on every call, and the word and
 * integer parsers.
 */
#include "velkor/detail/vq/terminal_detection.hpp"

#include <gtest/gtest.h>

#include <map>

#include "Core/Win/console.hpp"
#include "Core/errors.hpp"
#include "Core/warning_channel.hpp"
#include "velkor/detail/vq/env_options.hpp"
#include "velkor/detail/vq/warnings.hpp"

namespace vq {
namespace {

// Runs the detection against a made-up environment and records the warnings it issues.
class TerminalDetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A name missing from env_ reads as an unset variable.
        set_env_reader_for_tests([this](const std::string& name) -> std::optional<std::string> {
            const auto it = env_.find(name);
            if (it == env_.end()) return std::nullopt;
            return it->second;
        });
        // Each test starts with no kept answers, so none leak in from an earlier test.
        reset_terminal_answers_for_tests();
        core::reset_warnings_shown_for_tests();
        core::set_warning_printer([this](const std::string& message, const core::WarningCategory&, const std::string&,
                                         std::uint_least32_t) { warnings_.push_back(message); });
    }
    void TearDown() override {
        set_env_reader_for_tests(nullptr);
        reset_terminal_answers_for_tests();
        install_warning_printer();
        core::reset_warnings_shown_for_tests();
    }

    std::map<std::string, std::string> env_;
    std::vector<std::string> warnings_;
};

TEST_F(TerminalDetectionTest, ATrueWordWithoutWidthMeans80ColumnsAndWarnsOnce) {
    // "Yes" counts as a true word despite its capital.
    env_["VQ_STDOUT_IS_TERMINAL"] = "Yes";
    EXPECT_TRUE(stdout_is_terminal());
    // The default width of 80 applies because VQ_STDOUT_WIDTH is unset.
    EXPECT_EQ(stdout_columns(), 80);
    // The second call uses the kept answer, so no second warning is issued.
    EXPECT_TRUE(stdout_is_terminal());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0],
              "VQ_STDOUT_IS_TERMINAL is set to Yes but VQ_STDOUT_WIDTH is not set. "
              "Using default terminal width of 80 characters.");
}

TEST_F(TerminalDetectionTest, TheWidthVariableIsReadWhileTheTerminalAnswerIsTrue) {
    env_["VQ_STDOUT_IS_TERMINAL"] = "on";
    // Surrounding blanks and a plus sign are accepted: 132.
    env_["VQ_STDOUT_WIDTH"] = " +132 ";
    EXPECT_EQ(stdout_columns(), 132);
    EXPECT_TRUE(warnings_.empty());
    env_["VQ_STDOUT_WIDTH"] = "7";
    // The width answer is kept, so the changed variable is not read.
    EXPECT_EQ(stdout_columns(), 132) << "the answer is kept for the life of the process";
}

TEST_F(TerminalDetectionTest, AFalseWordWinsOverTheConsoleAndIgnoresTheWidth) {
    env_["VQ_STDOUT_IS_TERMINAL"] = "OFF";
    // The width is never parsed because the terminal answer is false.
    env_["VQ_STDOUT_WIDTH"] = "not a number";
    EXPECT_FALSE(stdout_is_terminal());
    EXPECT_EQ(stdout_columns(), static_cast<std::int64_t>(core::win::width()));
}

TEST_F(TerminalDetectionTest, BadValuesFailEveryTimeWithTheUserMessage) {
    env_["VQ_STDOUT_IS_TERMINAL"] = "maybe";
    // Twice, to show a failed parse is not kept and fails the same way again.
    for (int i = 0; i < 2; ++i) {
        try {
            stdout_is_terminal();
            FAIL() << "a word that is neither true nor false";
        } catch (const core::UserError& e) {
            EXPECT_STREQ(e.what(),
                         "Bad value of VQ_STDOUT_IS_TERMINAL environment variable: expected bool but got 'maybe'.");
        }
    }
    // stdout_columns asks for the terminal answer first, so it fails with the same error.
    EXPECT_THROW(stdout_columns(), core::UserError);

    env_["VQ_STDOUT_IS_TERMINAL"] = "1";
    env_["VQ_STDOUT_WIDTH"] = "12x";
    // Clears kept answers so the new values are read.
    reset_terminal_answers_for_tests();
    EXPECT_TRUE(stdout_is_terminal()) << "a bad width does not matter to the terminal answer";
    try {
        stdout_columns();
        FAIL() << "not an integer";
    } catch (const core::UserError& e) {
        EXPECT_STREQ(e.what(), "Bad value of VQ_STDOUT_WIDTH environment variable: expected integer but got '12x'.");
    }
    EXPECT_THROW(stdout_columns(), core::UserError) << "a failed answer is not kept";
}

TEST(EnvOptions, BoolAndIntWords) {
    // Words are matched regardless of case; "0" is false, a missing value gives nullopt, and a
    // non-boolean, non-text value throws.
    EXPECT_EQ(bool_option(platform::Value("TRUE")), true);
    EXPECT_EQ(bool_option(platform::Value("0")), false);
    EXPECT_EQ(bool_option(platform::Value(false)), false) << "a boolean is returned unchanged";
    EXPECT_EQ(bool_option(platform::Value()), std::nullopt);
    EXPECT_THROW(bool_option(platform::Value("y")), std::invalid_argument);
    EXPECT_THROW(bool_option(platform::Value(1)), std::invalid_argument);
    EXPECT_EQ(int_option("-5"), -5);
    EXPECT_EQ(int_option("\t42\n"), 42);
    // The smallest 64-bit integer parses; one past the largest is rejected below.
    EXPECT_EQ(int_option("-9223372036854775808"), INT64_MIN);
    // Rejected: empty, a lone sign, a decimal, hex, an inner blank, and an overflow.
    for (const char* bad : {"", "+", "1.0", "0x10", "1 2", "9223372036854775808"}) {
        EXPECT_THROW(int_option(bad), std::invalid_argument) << bad;
    }
}

TEST(EnvOptions, FirstNotNoneCountsFalseAsPresent) {
    // An optional holding false counts as present, so it wins over the later true.
    EXPECT_EQ(first_not_none(std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)), false);
    EXPECT_EQ(first_not_none(std::optional<int>(), std::optional<int>()), std::nullopt);
}

}  // namespace
}  // namespace vq
