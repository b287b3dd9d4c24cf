/*
 * Tests how the first recorded argument becomes the executable path and the application name, and
 * that both answers are kept for the process. Every test starts and ends with
 * reset_program_location so that the caches do not leak from one test into the next.
 */
#include "Core/App/program_location.hpp"

#include <gtest/gtest.h>

#include "Platform/Dirs/executable_path.hpp"

namespace core::app {
namespace {

namespace fs = std::filesystem;

class ProgramLocationTest : public ::testing::Test {
protected:
    void SetUp() override { detail::reset_program_location(); }
    void TearDown() override { detail::reset_program_location(); }
};

TEST_F(ProgramLocationTest, ExeFilenameIsTheFirstArgumentTakenOnce) {
    const char* first[] = {"bin/kelomanager", "extract", "D"};
    set_program_arguments(3, first);
    EXPECT_EQ(program_arguments(), (std::vector<std::string>{"bin/kelomanager", "extract", "D"}));
    EXPECT_EQ(exe_filename(), fs::path("bin/kelomanager"));  // relative, as given

    const char* changed[] = {"/elsewhere/other"};
    // Replacing the arguments changes program_arguments but not the exe_filename already cached,
    // and the app name follows the cached path.
    set_program_arguments(1, changed);
    EXPECT_EQ(program_arguments(), (std::vector<std::string>{"/elsewhere/other"}));
    EXPECT_EQ(exe_filename(), fs::path("bin/kelomanager"));
    EXPECT_EQ(default_app_name(), "kelomanager");
}

TEST_F(ProgramLocationTest, WithoutArgumentsTheSystemTells) {
    // With no arguments recorded, the OS path is used. The expected name assumes the test binary
    // is called core_app_tests.
    EXPECT_EQ(exe_filename(), platform::dirs::running_executable_path());
    EXPECT_EQ(default_app_name(), "core_app_tests");
}

TEST_F(ProgramLocationTest, AppNameIsTheFileNameWithoutItsLastExtension) {
    EXPECT_EQ(app_name_of(fs::path("tools") / "kelomanager.exe"), "kelomanager");
    EXPECT_EQ(app_name_of("a.b.exe"), "a.b");
    EXPECT_EQ(app_name_of("kelomanager"), "kelomanager");
    EXPECT_EQ(app_name_of(fs::path("x.d") / "install-kelomanager"), "install-kelomanager");

    const char* argv[] = {"C.d/a.b.exe"};
    set_program_arguments(1, argv);
    EXPECT_EQ(default_app_name(), "a.b");
    // Recording new arguments after the name was computed leaves it as "a.b".
    set_program_arguments(1, std::vector<const char*>{"other"}.data());
    EXPECT_EQ(default_app_name(), "a.b");  // kept for the process
}

}  // namespace
}  // namespace core::app
