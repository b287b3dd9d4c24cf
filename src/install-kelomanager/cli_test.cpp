/*
 * Tests `locate_logging_config`. Run inside a minimal command that declares only `dest_dir`, it
 * must set `EXE_DIR` to the destination exactly as typed and return the configuration under the
 * packed resource directory's `_velkor`. Called with no command running, it must throw
 * `logic_error`. The fixture clears logging substitutions and the packed resource directory before
 * and after each test, and points that directory at a fresh temp dir.
 */
#include "install-kelomanager/cli.hpp"

#include <gtest/gtest.h>

#include "Core/CmdLine/path_types.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Logging/substitutions.hpp"
#include "Core/resource_path.hpp"
#include "support/temp_dir.hpp"

namespace install_kelomanager {
namespace {

namespace fs = std::filesystem;

class LoggingConfigLocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before setting, so no substitution or resource directory left by an earlier test
        // leaks in.
        core::logging::detail::reset_substitutions();
        core::detail::reset_packed_resource_dir();
        core::set_packed_resource_dir(tmp_.path());
    }
    void TearDown() override {
        core::logging::detail::reset_substitutions();
        core::detail::reset_packed_resource_dir();
    }
    test_support::TempDir tmp_;
};

// The locator runs while the installer's command runs: it points EXE_DIR at the parsed
// DEST_DIR (as typed) and names the manager's configuration in the source directory.
TEST_F(LoggingConfigLocatorTest, PointsExeDirAtTheDestinationAndNamesTheManagersConfiguration) {
    std::optional<fs::path> located;
    platform::cli::CommandSettings settings;
    // The only parameter uses the key `dest_dir_of` reads. It has no default, so the typed value
    // is what gets stored.
    settings.params = {std::make_shared<platform::cli::Argument>(
        "dest_dir", platform::cli::ArgumentSettings{.type = core::cmdline::DIR()})};
    settings.callback = [&](platform::cli::Context&, const platform::Mapping&) {
        // Called from inside the callback, where the command's context is current.
        located = locate_logging_config("kelomanager", std::nullopt, std::nullopt);
        return platform::Value();
    };
    platform::cli::Command command("install-kelomanager", std::move(settings));
    // A relative destination checks that nothing makes the path absolute.
    command.main({"relative/dest"}, platform::cli::MainSettings{.prog_name = "install-kelomanager"});

    // The temp dir is the packed resource directory, so `get_bin_dir` resolves to `tmp/_velkor`.
    EXPECT_EQ(located, tmp_.path() / "_velkor" / "kelomanager-logging.yaml");
    const auto vars = core::logging::_get_substitutions("kelomanager", std::nullopt, std::nullopt);
    EXPECT_EQ(vars.at("EXE_DIR"), platform::Value(core::filetools::native_text(fs::path("relative/dest"))));
}

TEST_F(LoggingConfigLocatorTest, OutsideTheCommandItIsAProgrammingError) {
    // No command is running, so there is no context, and the hook refuses rather than guessing a
    // destination.
    EXPECT_THROW(locate_logging_config("kelomanager", std::nullopt, std::nullopt), std::logic_error);
}

}  // namespace
}  // namespace install_kelomanager
