/*
 * Checks that scope depths are kept per thread, that a guard undoes its enter even when an
 * exception leaves the block, that scopes sharing a record field share one level, and that
 * misusing Level throws std::logic_error.
 */
#include "Core/Logging/logging_scope.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace core::logging {
namespace {

TEST(LoggingScope, NestsPerThread) {
    const auto& scope = logging_scope();
    EXPECT_EQ(scope(), 0);
    {
        const auto outer = scope.scoped();
        const auto inner = scope.scoped();
        EXPECT_EQ(scope(), 2);
        int other_thread = -1;
        // A new thread sees its own unset level, which reads as 0.
        std::thread([&] { other_thread = scope(); }).join();
        EXPECT_EQ(other_thread, 0);
    }
    EXPECT_EQ(scope(), 0);
    // Both guards have left, so a further leave finds 0 and throws.
    EXPECT_THROW(scope.leave(), std::logic_error);
}

TEST(LoggingScope, GuardLeavesWhenTheGuardedCodeFails) {
    const LoggingScope scope("scope_test_field", platform::Value("t"));
    try {
        const auto guard = scope.scoped();
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(scope(), 0);
}

TEST(LoggingScope, SharesOneLevelPerRecordFieldAndStartValueOnlyWhileUnset) {
    // Run in a fresh thread so shared_field's thread-local level is still unset when a(5) sets it.
    std::thread([] {
        const LoggingScope a("shared_field", platform::Value("a"));
        const LoggingScope b("shared_field", platform::Value("b"));
        a(5);
        EXPECT_EQ(b(), 5);
        EXPECT_THROW(b(1), std::logic_error);
    }).join();
}

TEST(Level, MisuseIsAProgrammingError) {
    Level unset;
    EXPECT_THROW(unset.subtract(1), std::logic_error);
    Level lv;
    lv.add(2);
    lv.subtract(1);
    EXPECT_EQ(lv.value(), 1);
    // Once add has set the level, a start value can no longer be given.
    EXPECT_THROW(lv.set(3), std::logic_error);
}

}  // namespace
}  // namespace core::logging
