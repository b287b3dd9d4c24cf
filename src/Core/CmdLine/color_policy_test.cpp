/*
 * Checks the decision table of `ansi_removal` for terminal and non-terminal streams, including
 * NO_COLOR beating FORCE_COLOR and empty values being ignored.
 */
#include "Core/CmdLine/color_policy.hpp"

#include <gtest/gtest.h>

namespace core::cmdline {
namespace {

TEST(ColorPolicy, ColourDecision) {
    const std::optional<std::string> unset;
    const std::optional<std::string> set("1");
    EXPECT_EQ(ansi_removal(true, unset, unset), AnsiRemoval::none);
    EXPECT_EQ(ansi_removal(false, unset, unset), AnsiRemoval::all);
    EXPECT_EQ(ansi_removal(true, set, unset), AnsiRemoval::styles) << "NO_COLOR on a terminal: colours only";
    EXPECT_EQ(ansi_removal(true, set, set), AnsiRemoval::styles) << "NO_COLOR wins over FORCE_COLOR";
    EXPECT_EQ(ansi_removal(false, unset, set), AnsiRemoval::none) << "FORCE_COLOR off a terminal";
    EXPECT_EQ(ansi_removal(true, std::string(""), unset), AnsiRemoval::none) << "empty values do not count";
    // Off a terminal NO_COLOR still wins, and the result there is removing everything rather than
    // styles only.
    EXPECT_EQ(ansi_removal(false, set, set), AnsiRemoval::all);
}

}  // namespace
}  // namespace core::cmdline
