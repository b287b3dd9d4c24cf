// Logging configurations that the manager must not obey.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.hpp"
#include "manager_copy.hpp"
#include "support/unprivileged.hpp"

namespace {

namespace fs = std::filesystem;

// Root runs the manager in a directory everyone may write to (mode 1777, as /tmp); another user
// has left a logging configuration there whose file handler would overwrite a file of root's
// with text of that user's choosing. The file is skipped with one warning; nothing is written.
TEST(LoggingConfigurationSearch, AConfigurationAnotherUserPlantedIsNotObeyed) {
    KELO_REQUIRE_ROOT();
    const e2e::TempDir tmp;
    const e2e::Manager manager(tmp.path());
    ASSERT_EQ(::chmod(manager.cwd().c_str(), 01777), 0);
    const fs::path victim = tmp / "victim.conf";
    e2e::write_text(victim, "root's own settings\n");
    const fs::path planted = manager.cwd() / "kelomanager-logging.yaml";
    e2e::write_text(planted,
                    "version: 1\n"
                    "root: {level: DEBUG, handlers: [f]}\n"
                    "handlers:\n"
                    "  f: {class: logging.FileHandler, filename: '" +
                        e2e::utf8(victim) +
                        "', mode: w, formatter: x}\n"
                        "formatters:\n"
                        "  x: {format: 'attacker text'}\n");
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(planted.c_str(), 0644), 0);

    const e2e::RunResult r = manager.run({"nop"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(e2e::read_text(victim), "root's own settings\n");
    EXPECT_EQ(r.err, "Ignoring configuration file " + e2e::utf8(planted) +
                         ": it belongs to user nobody (65534), and only the files of root, who runs this program, "
                         "are trusted\n");
}

}  // namespace
