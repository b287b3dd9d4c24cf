/*
 * Checks that open_file writes a file whose name is built from UTF-8 text and reads it back. It
 * also checks that an open that fails returns nullptr and leaves errno at ENOENT.
 */
#include "Platform/Os/open_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "Platform/Os/path_text.hpp"
#include "support/temp_dir.hpp"

namespace platform::os {
namespace {

using File = platform::os::UniqueFile;

TEST(OpenFile, OpensAnyNameAndSetsErrnoOnFailure) {
    const test_support::TempDir dir;
    const auto file = dir.path() / utf8_to_path("\xd0\xb6\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb-\xe6\x97\xa5.log");
    {
        const File out(open_file(file, "wb"));
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite("abc", 1, 3, out.get()), 3u);
    }
    {
        const File in(open_file(file, "rb"));
        ASSERT_NE(in, nullptr);
        char text[4] = {};
        EXPECT_EQ(std::fread(text, 1, sizeof text, in.get()), 3u);
        EXPECT_STREQ(text, "abc");
    }
    // Cleared first, so that the check below sees only what the failed open set.
    errno = 0;
    const File missing(open_file(dir.path() / "missing" / "f", "rb"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace platform::os
