#pragma once
// For tests of permission checks, which the superuser passes whatever the permissions say.
#include <gtest/gtest.h>

#include <string>

#include "support/required_tool.hpp"

namespace test_support {

/// Whether the process runs as the superuser (never on Windows).
bool running_as_root();

/// What the current test did when run again in a child process.
struct ChildRun {
    bool passed = false;   ///< the child ran the test and it passed
    bool skipped = false;  ///< the child ran the test and skipped it
    std::string output;    ///< the child's standard output and error
};

/// Runs the current test again in a child process as the unprivileged user "nobody" (user and
/// group 65534, no supplementary groups, through setpriv). The child is a copy of this test
/// binary in a temporary directory owned by that user, which is also its working directory and
/// its TMPDIR, so that neither the checkout's nor the parent's directories need to be open to it.
/// POSIX only; the caller must run as root.
ChildRun run_current_test_unprivileged();

}  // namespace test_support

/// At the start of a test whose checks only bind an unprivileged user: when the test runs as
/// root, it runs again as "nobody" in a child process, whose result becomes this test's result
/// (passed, failed with the child's output, or skipped), and the calling function returns.
/// Otherwise the test goes on in this process.
#define KELO_RUN_UNPRIVILEGED()                                                                           \
    do {                                                                                                  \
        if (::test_support::running_as_root()) {                                                          \
            KELO_REQUIRE_TOOL("setpriv");                                                                 \
            const ::test_support::ChildRun kelo_child_ = ::test_support::run_current_test_unprivileged(); \
            if (kelo_child_.skipped) GTEST_SKIP() << "as nobody: " << kelo_child_.output;                 \
            EXPECT_TRUE(kelo_child_.passed) << "as nobody:\n" << kelo_child_.output;                      \
            return;                                                                                       \
        }                                                                                                 \
    } while (false)

/// At the start of a test that must set up what only the superuser can (a file owned by another
/// user): unless the test runs as root, it fails in CI and skips elsewhere, with the reason.
#define KELO_REQUIRE_ROOT()                                                                  \
    do {                                                                                     \
        if (!::test_support::running_as_root()) {                                            \
            if (::test_support::in_ci()) GTEST_FAIL() << "this test must run as root in CI"; \
            GTEST_SKIP() << "needs root to give a file to another user";                     \
        }                                                                                    \
    } while (false)
