/*
 * Checks, on POSIX systems, that find_config_files drops a higher-priority file when its group or
 * others may write it or when another user owns it, and still keeps the lower-priority file. Each
 * case writes two files, sets their modes and, for one case, the owner. It then compares the found
 * list and the captured warnings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/Config/config_test_support.hpp"
#include "Core/Config/search_order.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace core::config {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A configuration file that someone else could have written is never obeyed: it is skipped
// with one warning, and the search goes on to the places before it.
TEST(FindConfigFiles, SkipsFilesThatOthersControl) {
    struct Case {
        const char* why;
        mode_t mode;
        bool other_owner;
        const char* warning;  ///< nullptr: the file is used
    } cases[] = {
        {"the user's own file", 0644, false, nullptr},
        {"read-only for everyone", 0444, false, nullptr},
        {"its group may write", 0664, false, "its group may change it (mode 0664)"},
        {"anyone may write", 0606, false, "anyone may change it (mode 0606)"},
        {"another user's file", 0644, true, "it belongs to user "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.other_owner) {
            // The other-owner case calls chown below, which needs root privileges.
            KELO_REQUIRE_ROOT();
        }
        const test_support::TempDir dir;
        const fs::path low = dir.write("low/app.yaml", "a: 1\n");
        // The low file gets a fixed mode so that its outcome does not depend on the mode the write
        // left.
        ASSERT_EQ(::chmod(low.c_str(), 0644), 0);
        const fs::path file = dir.write("high/app.yaml", "a: 2\n");
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.other_owner) {
            // The file is handed to another user and group id, so the running user no longer owns
            // it.
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        const test::LogCapture log;
        // "low" comes first, so "high" has the higher priority, and a rejected high file must
        // still leave the low one found.
        const auto found = find_config_files({{"1", dir / "low", "app.yaml"}, {"2", dir / "high", "app.yaml"}});
        if (c.warning == nullptr) {
            EXPECT_EQ(found, (std::vector<fs::path>{dir / "low/app.yaml", file}));
            EXPECT_THAT(log.warnings(), ::testing::IsEmpty());
            continue;
        }
        EXPECT_EQ(found, (std::vector<fs::path>{dir / "low/app.yaml"}));
        ASSERT_EQ(log.warnings().size(), 1U);
        // The warning holds the full path followed by ": " and the reason, as find_config_files
        // formats it.
        EXPECT_THAT(log.warnings()[0], HasSubstr("Ignoring configuration file " + file.string() + ": "));
        EXPECT_THAT(log.warnings()[0], HasSubstr(c.warning));
    }
}

}  // namespace
}  // namespace core::config
