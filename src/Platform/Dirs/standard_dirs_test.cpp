/*
 * Checks, on whichever platform it is built for, that every standard directory comes back as an
 * absolute path.
 */
#include "Platform/Dirs/standard_dirs.hpp"

#include <gtest/gtest.h>

namespace platform::dirs {
namespace {

TEST(StandardDirsTest, EveryDirectoryIsAbsolute) {
    for (const auto& dir : {home_dir(), user_data_dir(), user_config_dir(), user_cache_dir(), user_log_dir(),
                            site_data_dir(), site_config_dir()}) {
        EXPECT_TRUE(dir.is_absolute()) << dir;
    }
}

}  // namespace
}  // namespace platform::dirs
