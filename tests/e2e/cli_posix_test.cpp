// The programs as POSIX shells start them: with a closed standard stream, and the names of
// functions in unexpected-error reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e_support.hpp"
#include "manager_copy.hpp"

namespace {

// The unexpected-error report names the throwing function where the stack frames carry names:
// MinGW builds print "??" for every frame.
TEST(CliFailures, UnexpectedErrorReportNamesTheThrowingFunction) {
    const auto r = e2e::run(e2e::kelomanager_exe(), {e2e::kelomanager_exe().string(), "force-error"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("kelomanager::register_force_error"), std::string::npos) << r.err;
}

// Started with standard output closed (`>&-`), a program must not let the first file it opens
// take descriptor 1: what it echoes would go into that file (the log).
TEST(CliStreams, AClosedStandardOutputTakesNoFilesPlace) {
    const e2e::TempDir tmp;
    const e2e::Manager manager(tmp / "m", true);
    const std::string dest = e2e::utf8(tmp / "dest");
    const auto extracted = e2e::run(
        "/bin/sh", {"sh", "-c", "exec \"$0\" extract \"$1\" >&-", e2e::utf8(manager.dir() / "kelomanager"), dest});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_TRUE(std::filesystem::exists(tmp / "dest"));
    for (const std::string& line : e2e::lines(e2e::read_text(manager.log_file())))
        EXPECT_TRUE(line.starts_with("[")) << "only records in the log: " << line;

    const auto installed = e2e::run("/bin/sh", {"sh", "-c", "exec \"$0\" \"$1\" >&- 2>&-",
                                                e2e::utf8(e2e::installer_exe()), e2e::utf8(tmp / "updates")});
    EXPECT_EQ(installed.status, 0);
    EXPECT_EQ(e2e::read_text(tmp / "updates/KELO_version.txt"), "1.0 demo");
}

}  // namespace
