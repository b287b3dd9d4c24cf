/*
 * Checks `full` with no patch, an empty patch and a real patch, and parsing of a multi-word patch
 * and of a version without one. It also checks that each malformed form throws `invalid_argument`.
 */
#include "kelomanager/app_version.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelomanager {
namespace {

TEST(AppVersion, FullAndParse) {
    EXPECT_EQ((AppVersion{3, 1, std::nullopt}.full()), "3.1");
    // An empty patch prints the same as none.
    EXPECT_EQ((AppVersion{3, 1, ""}.full()), "3.1");
    EXPECT_EQ((AppVersion{3, 1, "b2"}.full()), "3.1 b2");
    EXPECT_EQ(parse_app_version("3.1 b2 final"), (AppVersion{3, 1, "b2 final"}));
    EXPECT_EQ(parse_app_version("10.0"), (AppVersion{10, 0, std::nullopt}));
    for (const char* bad : {"3", "3.", ".1", "a.b", "3.-1", "3.1x"})
        EXPECT_THROW(parse_app_version(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace kelomanager
