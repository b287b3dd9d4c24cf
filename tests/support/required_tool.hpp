#pragma once
// For tests that check our output with an outside tool (xz, 7z, bzcat, xxhsum, script, ...).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

/// What a test does about a tool it needs.
struct ToolCheck {
    enum Verdict { Present, Skip, Fail };
    Verdict verdict = Present;
    std::string reason;          ///< why the tool is missing; empty when it is present
    std::filesystem::path path;  ///< where the tool was found on PATH
};

/// On POSIX systems, where the build's dependencies install every tool the tests use, looks for
/// the program `name` on PATH: a missing tool fails the test in CI and skips it elsewhere. On
/// Windows, which ships none of them (and whose shell cannot run the tests' POSIX command
/// lines), the check is always a skip, in CI too.
ToolCheck check_tool(std::string_view name);

/// The same for something else a test needs of the machine: a privilege, time zone data, a
/// device, a file system it can mount. `why_not` says what is missing, and is empty when nothing
/// is: on POSIX systems, whose CI machines have all of it, a failure in CI and a skip elsewhere;
/// on Windows a skip.
ToolCheck check_requirement(std::string why_not);

/// Whether the tests run in CI: the environment variable CI is "true" (any case) or "1".
bool in_ci();

}  // namespace test_support

/// Fails (in CI) or skips the current test, with the reason `why_not`, unless it is empty.
/// Use it in the test body or in SetUp: it returns from the calling function.
#define KELO_REQUIRE(why_not)                                                                                       \
    do {                                                                                                            \
        const ::test_support::ToolCheck kelo_requirement_ = ::test_support::check_requirement(why_not);             \
        if (kelo_requirement_.verdict == ::test_support::ToolCheck::Fail) GTEST_FAIL() << kelo_requirement_.reason; \
        if (kelo_requirement_.verdict == ::test_support::ToolCheck::Skip) GTEST_SKIP() << kelo_requirement_.reason; \
    } while (false)

/// Fails (in CI) or skips the current test, with the reason, unless the tool `name` is on PATH.
/// Use it in the test body or in SetUp: it returns from the calling function.
#define KELO_REQUIRE_TOOL(name)                                                                                   \
    do {                                                                                                          \
        const ::test_support::ToolCheck kelo_tool_check_ = ::test_support::check_tool(name);                      \
        if (kelo_tool_check_.verdict == ::test_support::ToolCheck::Fail) GTEST_FAIL() << kelo_tool_check_.reason; \
        if (kelo_tool_check_.verdict == ::test_support::ToolCheck::Skip) GTEST_SKIP() << kelo_tool_check_.reason; \
    } while (false)
