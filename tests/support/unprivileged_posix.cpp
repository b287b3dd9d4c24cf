/*
 * Reruns the current test as user and group 65534. The test binary is copied into a TempDir handed
 * to that user, and the copy is started by a shell running setpriv, with a filter for this one
 * test. The child's combined output and exit status decide the ChildRun. The TempDir and the copy
 * in it are removed, by the root process, when the call returns.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace test_support {
namespace {

namespace fs = std::filesystem;

constexpr ::uid_t NOBODY = 65534;
constexpr ::gid_t NOGROUP = 65534;

// Wraps text in single quotes for the shell. Each quote inside becomes '\'', which ends the quoted
// run, adds a literal quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool running_as_root() { return ::geteuid() == 0; }

ChildRun run_current_test_unprivileged() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const TempDir box;
    if (::chown(box.path().c_str(), NOBODY, NOGROUP) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot hand " + box.path().string() + " to nobody");
    const fs::path exe = box / "test-binary";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), exe);
    fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);

    const std::string command = "cd " + quoted(box.path().string()) + " && TMPDIR=" + quoted(box.path().string()) +
                                " setpriv --reuid=" + std::to_string(NOBODY) + " --regid=" + std::to_string(NOGROUP) +
                                " --clear-groups " + quoted(exe.string()) + " --gtest_filter=" + quoted(name) +
                                " --gtest_color=no 2>&1";
    ChildRun result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe) throw std::system_error(errno, std::generic_category(), "cannot start " + command);
    std::array<char, 4096> chunk{};
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0;)
        result.output.append(chunk.data(), n);
    // The pointer is released before pclose so that the exit status is kept; its deleter would
    // also call pclose but drop the status.
    const int status = ::pclose(pipe.release());
    const bool exited_ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A marker counts only with exit status 0, and --gtest_color=no keeps the markers plain text.
    // A failing or crashed child is therefore neither passed nor skipped.
    result.skipped = exited_ok && result.output.find("[  SKIPPED ] " + name) != std::string::npos;
    result.passed = exited_ok && result.output.find("[       OK ] " + name) != std::string::npos;
    return result;
}

}  // namespace test_support
