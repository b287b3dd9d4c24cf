/*
 * Checks that the unspecified sentinel is false, shows its name and is told apart from a plain
 * Value. Also checks that an error group refuses an empty member list, and that a pending break is
 * thrown once as UserBreak and then cleared.
 */
#include <gtest/gtest.h>

#include "Core/errors.hpp"
#include "Core/interrupt.hpp"
#include "Core/unspecified.hpp"
#include "Platform/Value/value.hpp"

TEST(Unspecified, IsFalseShowsItsNameAndIsKnownByIdentity) {
    const auto& u = core::unspecified();
    EXPECT_FALSE(u.truthy());
    EXPECT_EQ(u.repr(), "Unspecified");
    EXPECT_TRUE(core::is_unspecified(u));
    EXPECT_FALSE(core::is_unspecified(platform::Value()));
}

TEST(UserErrorGroup, NeedsMembers) {
    EXPECT_THROW(core::UserErrorGroup("g", {}), std::invalid_argument);
    const core::UserErrorGroup g("g", {std::make_exception_ptr(core::UserError("m"))});
    EXPECT_EQ(g.members().size(), 1u);
}

TEST(Interrupt, PendingBreakIsThrownOnceAsUserBreak) {
    core::set_interrupt_requested(true);
    EXPECT_THROW(core::check_interrupt(), core::UserBreak);
    // check_interrupt swaps the flag to false, so the second call finds nothing pending.
    EXPECT_NO_THROW(core::check_interrupt());
}
