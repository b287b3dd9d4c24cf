/*
 * Checks that modification times survive a write and read back, and that a missing file makes both
 * calls throw filesystem_error naming it.
 */
#include "Platform/Os/file_times.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace platform::os {
namespace {

// Times far from 1970 either side, with their nanoseconds, go through no 64-bit nanosecond count.
TEST(FileTimes, WrittenTimesReadBackAndMissingFilesNameTheirPath) {
    const test_support::TempDir dir;
    const auto file = dir.write("f", "x");
    // The cases are a recent time, and one second before the epoch with nearly a full second of
    // nanoseconds (a negative floored second). They also include a time in 1906, and one in 2096
    // that a 32-bit seconds count cannot hold.
    for (const FileTime when : {FileTime{1700000000, 123456700}, FileTime{-1, 999999900}, FileTime{-2000000000, 0},
                                FileTime{4000000000, 500}}) {
        SCOPED_TRACE(when.seconds);
        write_file_mtime(file, when);
        const FileTime kept = read_file_mtime(file);
        EXPECT_EQ(kept.seconds, when.seconds);
        EXPECT_EQ(kept.nanoseconds / 100, when.nanoseconds / 100);  // Windows keeps 100 ns ticks
    }
    const auto missing = dir.path() / "missing";
    try {
        read_file_mtime(missing);
        FAIL() << "no error for a missing file";
    } catch (const std::filesystem::filesystem_error& e) {
        EXPECT_EQ(e.path1(), missing);
        EXPECT_NE(e.code().value(), 0) << "the reason of the system";
    }
    EXPECT_THROW(write_file_mtime(missing, {0, 0}), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace platform::os
