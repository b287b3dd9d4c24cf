/*
 * Tests the resource lookup: the fallback beside the executable, the recorded packed directory,
 * and the loader's record-once behaviour. It also checks that neither the command line nor a start
 * through PATH and a symbolic link misleads it. The last test runs this same test binary as a
 * child through a link, with an environment variable that enables only the probe test.
 */
#include "Core/resource_path.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "Core/App/program_location.hpp"
#include "Platform/Dirs/executable_path.hpp"
#include "support/temp_dir.hpp"

namespace core {
namespace {

namespace fs = std::filesystem;

class ResourcePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::detail::reset_program_location();
        detail::reset_packed_resource_dir();
    }
    // Resetting again afterwards keeps program location and packed state from leaking into later
    // tests.
    void TearDown() override { SetUp(); }
};

TEST_F(ResourcePathTest, BesideTheExecutableInTheSourceTree) {
    EXPECT_EQ(detail::resource_path_beside(fs::path("/src") / "start", "bin"), fs::path("/src") / "bin");
    EXPECT_EQ(get_resource_path(".kelomanager"),
              platform::dirs::running_executable_path()->parent_path() / ".kelomanager");
}

TEST_F(ResourcePathTest, PackedDirectoryWins) {
    set_packed_resource_dir("/tmp/unpacked");
    EXPECT_EQ(get_resource_path("bin"), fs::path("/tmp/unpacked"));
}

TEST_F(ResourcePathTest, LoaderGivesTheDirectoryOnFirstUseOnly) {
    int calls = 0;
    set_packed_resource_loader([&]() -> fs::path {
        // The first call fails, so the test can check that a failure records nothing and the
        // loader is tried again.
        if (++calls == 1) throw std::runtime_error("damaged");
        return "/tmp/unpacked-later";
    });
    EXPECT_THROW(get_resource_path("bin"), std::runtime_error) << "the loader's error passes through";
    EXPECT_EQ(packed_resource_dir(), std::nullopt);
    EXPECT_EQ(get_resource_path("bin"), fs::path("/tmp/unpacked-later"));
    // The directory is already recorded, so the loader is not called and the name is ignored.
    EXPECT_EQ(get_resource_path(".kelomanager"), fs::path("/tmp/unpacked-later"));
    EXPECT_EQ(calls, 2) << "recorded once given";
}

TEST_F(ResourcePathTest, NotMisledByTheCommandLine) {
    const fs::path real_dir = platform::dirs::running_executable_path()->parent_path();
    for (const char* argv0 : {"kelomanager", "/somewhere/else/kelomanager", "rel/kelomanager"}) {
        SCOPED_TRACE(argv0);
        app::detail::reset_program_location();
        // Each argv0 form is recorded as the program's arguments; exe_filename echoes it, but the
        // resource path still follows the real executable.
        app::set_program_arguments(1, &argv0);
        EXPECT_EQ(app::exe_filename(), fs::path(argv0));
        EXPECT_EQ(get_resource_path("bin"), real_dir / "bin");
    }
}

// Run as a child through a link found on PATH: reports what it sees and nothing else.
TEST_F(ResourcePathTest, ChildProbe) {
    if (std::getenv("KELO_RESOURCE_PROBE") == nullptr) GTEST_SKIP() << "only run as a child";
    // Reads the child's own argv0 as the kernel received it, which relies on Linux's /proc.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string argv0;
    std::getline(cmdline, argv0, '\0');
    const char* args[] = {argv0.c_str()};
    app::set_program_arguments(1, args);
    std::cout << "probe:" << app::exe_filename().string() << "|" << get_resource_path("bin").string() << "\n";
}

TEST_F(ResourcePathTest, StartedThroughPathAndASymbolicLink) {
    if (std::getenv("KELO_RESOURCE_PROBE") != nullptr) GTEST_SKIP();
    const fs::path self = *platform::dirs::running_executable_path();
    test_support::TempDir dir;
    std::error_code no_links;
    // A link inside a fresh directory placed first on PATH lets the shell start this binary by a
    // name that exists nowhere beside the real file.
    fs::create_symlink(self, dir.path() / "kelo-probe", no_links);
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here (Windows without the privilege)";
    const std::string command = "PATH='" + dir.path().string() +
                                "':\"$PATH\" KELO_RESOURCE_PROBE=1 kelo-probe "
                                "--gtest_filter=ResourcePathTest.ChildProbe 2>&1";
    // The child's output and errors are read through a pipe, and pclose as the deleter waits for
    // the child to end.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 4096> chunk{};
    while (fgets(chunk.data(), chunk.size(), pipe.get())) output += chunk.data();
    // Expects the bare link name as exe_filename and the bin directory beside the real executable,
    // not beside the link.
    EXPECT_NE(output.find("probe:kelo-probe|" + (self.parent_path() / "bin").string() + "\n"), std::string::npos)
        << output;
}

}  // namespace
}  // namespace core
