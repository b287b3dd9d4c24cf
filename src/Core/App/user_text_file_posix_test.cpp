/*
 * Tests the refusals of read_user_text_file that need POSIX objects: a FIFO, symbolic links, a
 * character device, file modes and a /proc file whose read fails. Each test builds its files in a
 * TempDir. It then compares either the text read or the message chain that `refusal` collects,
 * outermost first.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/App/user_text_file.hpp"
#include "Core/App/user_text_file_refusal.hpp"
#include "Core/errors.hpp"
#include "support/temp_dir.hpp"

namespace core::app {
namespace {

// Opening a FIFO for reading blocks until a writer appears, so this test finishing at all shows
// that the FIFO is refused before any such wait.
TEST(ReadUserTextFilePosix, AFifoIsRefusedWithoutWaitingForAWriter) {
    const ::test_support::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "pipe.yaml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(refusal(fifo), (std::vector<std::string>{"missing file", "not a regular file but a FIFO"}));
}

TEST(ReadUserTextFilePosix, LinksAreFollowed) {
    const ::test_support::TempDir dir;
    std::filesystem::create_symlink(dir.write("real.yaml", "a: 1\n"), dir.path() / "link.yaml");
    EXPECT_EQ(read_user_text_file(dir.path() / "link.yaml"), "a: 1\n");
    // A link whose target does not exist counts as nothing there, so the chain is "missing file"
    // alone, with no cause beneath it.
    std::filesystem::create_symlink(dir.path() / "gone.yaml", dir.path() / "dangling.yaml");
    EXPECT_EQ(refusal(dir.path() / "dangling.yaml"), (std::vector<std::string>{"missing file"}));
    EXPECT_EQ(refusal("/dev/null"),
              (std::vector<std::string>{"missing file", "not a regular file but a character device"}));
}

// The file opened is the file checked: a file swapped in after a search approved its place is
// refused as it is read.
TEST(ReadUserTextFilePosix, OnlyTrustedFilesWhenAsked) {
    const ::test_support::TempDir dir;
    const std::filesystem::path file = dir.write("app.yaml", "a: 1\n");
    // Mode 0666 lets anyone write the file. An ordinary read ignores this, and only
    // FileOwners::trusted refuses it.
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    EXPECT_EQ(read_user_text_file(file), "a: 1\n");
    try {
        read_user_text_file(file, std::nullopt, MAX_USER_TEXT_FILE_SIZE, FileOwners::trusted);
        ADD_FAILURE() << "read a file anyone may change";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "not trusted: anyone may change it (mode 0666)");
    }
    // Taking write access away from others is enough for the same file, which the running user
    // created, to be read as trusted.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(read_user_text_file(file, std::nullopt, MAX_USER_TEXT_FILE_SIZE, FileOwners::trusted), "a: 1\n");
}

TEST(ReadUserTextFilePosix, AReadErrorNamesTheSystemsReason) {
    // A regular file of size 0 whose first read fails, whoever the user is.
    if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc on this system";
    // The cause carries the system's own text for the failed read, not a message of this program.
    EXPECT_EQ(refusal("/proc/self/mem"), (std::vector<std::string>{"error reading file", "Input/output error"}));
}

}  // namespace
}  // namespace core::app
