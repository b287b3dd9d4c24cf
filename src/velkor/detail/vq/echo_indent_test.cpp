/*
 * Tests the per-thread level, unwinding through guards, the on switch and the shared indentation
 * string, resetting the shared object before and after each test.
 */
#include "velkor/detail/vq/echo_indent.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace vq {
namespace {

class EchoIndentTest : public ::testing::Test {
protected:
    void SetUp() override { echo_indent().reset_for_tests(); }
    void TearDown() override { echo_indent().reset_for_tests(); }
};

TEST_F(EchoIndentTest, GuardEntersAndLeavesAlsoOnError) {
    EXPECT_EQ(echo_indent()(), 0);
    EXPECT_EQ(echo_indent().str(), "");
    try {
        const auto outer = echo_indent().scope();
        const auto inner = echo_indent().scope();
        EXPECT_EQ(echo_indent()(), 2);
        EXPECT_EQ(echo_indent().str(), "        ");
        // Throwing while both guards are alive checks that both leave during unwinding, taking the
        // level from 2 back to 0.
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(echo_indent()(), 0);
    EXPECT_THROW(echo_indent().leave(), std::logic_error);
}

TEST_F(EchoIndentTest, TextFormIgnoresTheSwitchButTruthFollowsIt) {
    const auto guard = echo_indent().scope();
    echo_indent().set_on(false);
    EXPECT_FALSE(static_cast<bool>(echo_indent()));
    // At level 1 the text is still one unit although the switch is off; only the truth value
    // follows the switch.
    EXPECT_EQ(echo_indent().str(), "    ");
    echo_indent()(std::nullopt, std::string("--"));
    EXPECT_EQ(echo_indent().str(), "--");
}

TEST_F(EchoIndentTest, EveryThreadHasItsOwnLevel) {
    const auto guard = echo_indent().scope();
    std::int64_t seen_in_thread = -1;
    std::int64_t after_start_value = -1;
    std::thread worker([&] {
        // A new thread starts at level 0 even though the main thread is at 1 under its guard.
        seen_in_thread = echo_indent()();
        std::thread inner([&] {
            // This thread has never touched its level, so the start value 5 is accepted.
            echo_indent()(5);
            after_start_value = echo_indent()();
        });
        inner.join();
    });
    worker.join();
    EXPECT_EQ(seen_in_thread, 0);
    EXPECT_EQ(after_start_value, 5);
    EXPECT_EQ(echo_indent()(), 1);
    // Entering already set the main thread's level, so a start value is rejected here.
    EXPECT_THROW(echo_indent()(7), std::logic_error) << "this thread's level is already set";
}

}  // namespace
}  // namespace vq
