/*
 * Checks that a source tree holding a symbolic link, a FIFO, or a file name with a control
 * character or a backslash is refused by both the archive job and the installer job, and that
 * neither leaves output behind. Each case builds a fresh demo tree and plants one bad entry under
 * bin/. It then expects make_archive to throw a runtime_error containing the case's message, and
 * make_installer to throw as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "demo_tree.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "kelopack.hpp"

namespace kelopack {
namespace {

namespace fs = std::filesystem;
using kelomanager::testing::TempDir;
using ::testing::HasSubstr;

// Nothing from outside the tree is shipped, and no name the manager would refuse or read
// differently: the release tool stops before it writes anything.
TEST(Kelopack, RefusesLinksSpecialFilesAndNamesTheManagerWouldNotTake) {
    // `why` labels the trace, `plant` adds the one bad entry, and `message` is a substring the
    // archive job's error must contain.
    struct Case {
        const char* why;
        std::function<void(const fs::path& tree)> plant;
        const char* message;
    } cases[] = {
        {"a link to a file outside",
         [](const fs::path& t) { fs::create_symlink("../../../../../../etc/hostname", t / "bin/x"); }, "bin/x in "},
        {"a link to a directory", [](const fs::path& t) { fs::create_directory_symlink("/etc", t / "bin/etc"); },
         "is a symbolic link to /etc"},
        {"a FIFO", [](const fs::path& t) { ASSERT_EQ(::mkfifo((t / "bin/pipe").c_str(), 0600), 0); }, "bin/pipe in "},
        {"a control character",
         [](const fs::path& t) {
             // The literal is split after \x01 so that "b" is not read as a further hex digit of
             // the escape.
             kelomanager::testing::write_text(t / "bin/a\x01"
                                                  "b",
                                              "x");
         },
         "control character U+0001"},
        {"a backslash", [](const fs::path& t) { kelomanager::testing::write_text(t / "bin/a\\b", "x"); },
         "bin/a\\b in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh directory per case, so an entry planted by one case cannot trip the next.
        const TempDir tmp;
        write_demo_tree(tmp / "tree", {4, 1 << 10});
        // The planting lambdas all write below bin/, so it must exist before they run.
        fs::create_directories(tmp / "tree/bin");
        c.plant(tmp / "tree");
        ArchiveJob job;
        job.source_dir = tmp / "tree";
        job.output_dir = tmp / "out";
        try {
            make_archive(job);
            ADD_FAILURE() << "packed";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_FALSE(fs::exists(tmp / "out")) << "nothing written";
        // Only source_dir is set, with no stub or output, so only the installer manifest step
        // runs.
        InstallerJob installer{tmp / "tree"};
        EXPECT_THROW(make_installer(installer), std::runtime_error);
        // The installer manifest would be written inside the tree itself, so its absence shows the
        // checks ran first.
        EXPECT_FALSE(fs::exists(tmp / "tree/manifest.json")) << "nothing written";
    }
}

}  // namespace
}  // namespace kelopack
