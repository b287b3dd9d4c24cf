// Logging as the options and configuration files set it up, seen from outside: what the console
// shows at each level, which configuration file a run uses and how --debug-logging-config shows
// it, configurations that cannot be used, and the log files of the shipped configuration, for
// the manager and for an installation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Core/Logging/bz2_codec.hpp"
#include "e2e_support.hpp"
#include "kelomanager/destination_lock.hpp"
#include "manager_copy.hpp"
#include "support/unprivileged.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using e2e::write_text;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Text as a user reads it: colours and terminal hyperlinks removed.
std::string plain_text(const std::string& text) {
    static const std::regex sequences("\x1b\\[[0-9;]*[A-Za-z]|\x1b\\]8;[^\x1b\x07]*(\x1b\\\\|\x07)");
    return std::regex_replace(text, sequences, "");
}

std::vector<std::string> plain_lines(const std::string& text) { return e2e::lines(plain_text(text)); }

// The lines a log file holds, each without its time, thread, logger and level.
std::vector<std::string> logged_messages(const std::string& log) {
    static const std::regex prefix(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] +\d+ [^ :]+:[A-Z]+: )");
    std::vector<std::string> messages;
    for (const auto& line : e2e::lines(log)) messages.push_back(std::regex_replace(line, prefix, ""));
    return messages;
}

using e2e::Manager;

TEST(LoggingOptions, ConsoleShowsTheRecordsOfTheLevelTheOptionsChoose) {
    e2e::TempDir tmp;
    const Manager manager(tmp.path());
    static const std::regex detailed(
        R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]  *\d+ kelomanager\.cmdline:INFO: User invoked: kelomanager -d nop$)");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> first_lines;  // nothing: no record at all
    } const cases[] = {
        {{"nop"}, {}},
        {{"-q", "nop"}, {}},
        {{"-v", "-q", "nop"}, {}},
        {{"-v", "extract", "D"}, {std::string(38, '-'), "User invoked: kelomanager -v extract D"}},
        {{"-d", "nop"}, {"detailed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const auto r = manager.run(c.args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        const auto lines = plain_lines(r.out);
        if (c.first_lines.empty()) {
            EXPECT_THAT(lines, Not(Contains(HasSubstr("User invoked"))));
        } else if (c.first_lines[0] == "detailed") {
            ASSERT_GE(lines.size(), 2U) << r.out;
            EXPECT_TRUE(std::regex_match(lines[1], detailed)) << lines[1];
            EXPECT_THAT(lines[0], HasSubstr("kelomanager.cmdline:INFO: -----"));
        } else {
            ASSERT_GE(lines.size(), c.first_lines.size()) << r.out;
            EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), c.first_lines);
        }
    }
}

TEST(LoggingOptions, LogFileOptionNamesTheFileOfAConfiguration) {
    e2e::TempDir tmp;
    const Manager manager(tmp.path());
    write_text(tmp.path() / "logging.yaml",
               "root: {level: INFO, handlers: [file]}\n"
               "handlers:\n"
               "  file: {class: logging.FileHandler, filename: '${CLI_LOG_FILENAME}'}\n");
    const fs::path log = tmp.path() / "my run.log";
    const auto r = manager.run(
        {"--logging-config", e2e::utf8(tmp.path() / "logging.yaml"), "--log-file", e2e::utf8(log), "-v", "nop"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(r.out, Not(HasSubstr("User invoked"))) << "the configuration has no console";
    EXPECT_THAT(read_text(log), HasSubstr("User invoked: kelomanager --logging-config "));
}

TEST(LoggingOptions, MissingConfigurationFileGivesTheBuiltInOneAndDebugSaysWhy) {
    e2e::TempDir tmp;
    const Manager manager(tmp.path());
    const auto r = manager.run({"--logging-config", "missing.yaml", "-v", "nop"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(plain_lines(r.out), Contains("User invoked: kelomanager --logging-config missing.yaml -v nop"));

    const auto debug = manager.run({"--logging-config", "missing.yaml", "--debug-logging-config", "nop"});
    EXPECT_EQ(debug.status, 0) << debug.out << debug.err;
    const auto lines = plain_lines(debug.err);
    EXPECT_THAT(lines, Contains("Core.Logging.configure_logging:DEBUG: Logging configuration file missing.yaml does "
                                "not exist or is not a regular file"));
    EXPECT_THAT(lines, Contains("Core.Logging.configure_logging:DEBUG: Using default logging configuration"));
}

TEST(LoggingOptions, ConfigurationThatCannotBeUsedStopsTheRunBeforeTheCommand) {
    e2e::TempDir tmp;
    const Manager manager(tmp.path());
    struct Case {
        const char* name;
        const char* text;
        int status;
        std::vector<std::string> shown;
    } const cases[] = {
        {"duplicate.yaml",
         "root:\n  level: INFO\n  level: DEBUG\n",
         1,
         {"while reading logging configuration file duplicate.yaml", "while parsing configuration YAML",
          "while parsing YAML", "duplicate key 'level' at line 3, column 3 (first at line 2, column 3)"}},
        // A variable that does not exist, or a configuration the logging facility cannot apply,
        // is a fault of the configuration's author: the run ends abnormally, its first line
        // naming the file, the key and the reason.
        {"unknown.yaml",
         "handlers:\n  file: {class: logging.FileHandler, filename: '${NOPE}/run.log'}\n",
         3,
         {"Cannot apply logging configuration file 'unknown.yaml': handlers.file.filename (line 2, column 48): "
          "no substitution for 'NOPE'"}},
        {"class.yaml",
         "handlers:\n  h:\n    class: NoSuchHandler\n",
         3,
         {"Cannot apply logging configuration file 'class.yaml': handlers.h.class (line 3, column 12): "
          "unknown handler class 'NoSuchHandler'"}},
        {"filter.yaml",
         "handlers:\n  h: {(): ext://Core.Logging.StripAnsiFilter}\n",
         3,
         {"Cannot apply logging configuration file 'filter.yaml': handlers.h.() (line 2, column 11): "
          "unknown handler class 'Core.Logging.StripAnsiFilter'"}},
        {"version.yaml",
         "version: 2\n",
         3,
         {"Cannot apply logging configuration file 'version.yaml': version (line 1, column 10): "
          "Unsupported version: 2"}},
        {"interval.yaml",
         "handlers:\n  h: {(): ext://Core.Logging.TimedRotatingFileHandler, filename: t.log, interval: 0}\n",
         3,
         {"Cannot apply logging configuration file 'interval.yaml': handlers.h.interval (line 2, column 83): "
          "Core.Logging.TimedRotatingFileHandler: argument 'interval' must be a whole number from 1 to 2147483647, "
          "not 0"}},
        {"empty.yaml",
         "handlers:\n  h: {(): ext://Core.Logging.RotatingBz2FileHandler, filename: ''}\n",
         3,
         {"Cannot apply logging configuration file 'empty.yaml': handlers.h.filename (line 2, column 64): "
          "Core.Logging.RotatingBz2FileHandler: argument 'filename' is an empty file name"}},
        {"placeholder.yaml",
         "handlers:\n  h: {(): ext://Core.Logging.RotatingBz2FileHandler, filename: '${EXE_DIR/x.log'}\n",
         3,
         {"Cannot apply logging configuration file 'placeholder.yaml': handlers.h.filename (line 2, column 64): "
          "invalid placeholder at line 1, column 1: '$' must be followed by '$', a name or '{name}'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(manager.cwd() / c.name, c.text);
        const auto r = manager.run({"--logging-config", c.name, "nop"});
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_THAT(r.out, Not(HasSubstr("Doing nothing")));
        if (c.status != 1) {
            // The report of an unexpected end on standard error, its first line the message.
            const auto lines = plain_lines(r.err);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), c.shown.front());
            EXPECT_THAT(r.err, HasSubstr("Unexpected error: platform::logging::ConfigError: " + c.shown.front()));
            continue;
        }
        const auto lines = plain_lines(r.out);
        ASSERT_GE(lines.size(), c.shown.size()) << r.out;
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(c.shown.size()), lines.end()),
                  c.shown);
    }
}

// Only the last file found is used, the current directory's over the executable's; the debug
// output lists every place and gives every value of the result its source.
TEST(LoggingOptions, CurrentDirectoryWinsAndDebugShowsEveryPlaceAndSource) {
    e2e::TempDir tmp;
    const Manager manager(tmp.path());
    const char* const config =
        "root: {level: INFO, handlers: [file]}\n"
        "handlers:\n"
        "  file: {class: logging.FileHandler, filename: '%s'}\n";
    const auto with_file = [&](const std::string& file) {
        const std::string text = config;
        return text.substr(0, text.find("%s")) + file + text.substr(text.find("%s") + 2);
    };
    write_text(manager.dir() / "kelomanager-logging.yaml", with_file("${EXE_DIR}/beside-exe.log"));
    write_text(manager.cwd() / "kelomanager-logging.yaml", with_file("in-cwd.log"));
    const auto r = manager.run({"--debug-logging-config", "-v", "nop"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(read_text(manager.cwd() / "in-cwd.log"), HasSubstr("User invoked"));
    EXPECT_FALSE(fs::exists(manager.dir() / "beside-exe.log"));

    const auto lines = plain_lines(r.err);
    const auto checked = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Core.Config.search_order:DEBUG: Checking ");
    });
    EXPECT_EQ(checked, 6) << r.err;
    const std::string cwd_config = e2e::utf8(manager.cwd() / "kelomanager-logging.yaml");
    EXPECT_THAT(lines,
                Contains("Core.Logging.configure_logging:DEBUG: Reading logging configuration from " + cwd_config));
    const auto start =
        std::find(lines.begin(), lines.end(), "Core.Logging.configure_logging:DEBUG: Final logging configuration:");
    ASSERT_NE(start, lines.end()) << r.err;
    static const std::regex valued(R"(^  +(- |[^ ].*: ).*)");
    static const std::regex sourced(R"(.*  # (from .*kelomanager-logging\.yaml:\d+:\d+|by default)$)");
    int values = 0;
    for (auto it = start + 1; it != lines.end() && it->starts_with("  "); ++it) {
        if (!std::regex_match(*it, valued)) continue;
        ++values;
        EXPECT_TRUE(std::regex_match(*it, sourced)) << *it;
    }
    EXPECT_GE(values, 6);
    EXPECT_THAT(r.err, HasSubstr("filename: 'in-cwd.log'  # from " + cwd_config + ":3:"));
}

class ShippedLoggingConfig : public ::testing::Test {
protected:
    e2e::TempDir tmp_;
    Manager manager_{tmp_.path(), true};
};

// With the default options a handled error is shown once, as its message; the log keeps its record.
TEST_F(ShippedLoggingConfig, HandledErrorIsShownOnceAndLogged) {
    const auto r = manager_.run({"force-user-error"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    const auto lines = plain_lines(r.out);
    ASSERT_EQ(lines.size(), 1U) << r.out;
    const std::string log = read_text(manager_.log_file());
    EXPECT_THAT(log, HasSubstr(" kelomanager.exception:ERROR: " + lines[0]));
}

// A manager that an administrator installed, run by a user who may not write beside it: the run
// goes on as ever, and its log costs one line naming the directory and the reason, and one at
// the end that counts the records lost.
TEST_F(ShippedLoggingConfig, AnUnwritableLogDirectoryCostsOneLineAndNotTheRun) {
    KELO_RUN_UNPRIVILEGED();
    fs::permissions(manager_.dir(), fs::perms::owner_read | fs::perms::owner_exec);
    if (std::ofstream(manager_.dir() / "probe")) {
        fs::permissions(manager_.dir(), fs::perms::owner_all);
        GTEST_SKIP() << "a read-only directory takes new files here (Windows)";
    }
    const auto r = manager_.run({"extract", "D"});
    fs::permissions(manager_.dir(), fs::perms::owner_all);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(plain_lines(r.out), Contains("    Binaries extracted successfully."));
    const std::string log = e2e::utf8(manager_.log_file());
    const auto lines = plain_lines(r.err);
    ASSERT_EQ(lines.size(), 2U) << r.err;
    EXPECT_EQ(lines[0], "Logging error: cannot create directory '" + e2e::utf8(manager_.dir() / "logs") +
                            "' for log file '" + log + "': Permission denied (handler 'file')");
    // How many records a run writes is its own business: the count is a number.
    EXPECT_EQ(std::regex_replace(lines[1], std::regex("^Logging error: [0-9]+ records "), "Logging error: N records "),
              "Logging error: N records could not be written to log file '" + log + "' (handler 'file')");
}

TEST_F(ShippedLoggingConfig, FailedMemberIsInTheLogWithItsReasonAndOnTheConsoleOnlyInTheList) {
    ASSERT_EQ(manager_.run({"extract", "D"}).status, 0);
    const fs::path dest = manager_.cwd() / "D";
    // Any extracted file but the run's lock file, which is no member (the directory's order differs
    // between systems, so the first file found may be the lock).
    std::string victim;
    for (const auto& entry : fs::recursive_directory_iterator(dest)) {
        if (entry.is_regular_file() && entry.path().filename() != kelomanager::LOCK_FILE_NAME) {
            victim = entry.path().lexically_relative(dest).generic_string();
            break;
        }
    }
    ASSERT_FALSE(victim.empty());
    fs::remove(dest / victim);
    fs::create_directories(dest / victim / "inner");

    const auto r = manager_.run({"extract", "D"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const auto lines = plain_lines(r.out);
    const auto list = std::find(lines.begin(), lines.end(), "Failed to decompress: 1 file:");
    ASSERT_NE(list, lines.end()) << r.out;
    EXPECT_THAT(std::vector<std::string>(list + 1, lines.end()),
                Contains(::testing::StartsWith("    " + victim + ": Cannot move the temporary file into place: ")));
    EXPECT_THAT(r.out, Not(HasSubstr("Error extracting")));
    const auto logged = logged_messages(read_text(manager_.log_file()));
    const auto error = std::find_if(logged.begin(), logged.end(), [&](const std::string& message) {
        return message.starts_with("Error extracting " + victim + ": ");
    });
    ASSERT_NE(error, logged.end()) << read_text(manager_.log_file());
    EXPECT_GT(error->size(), ("Error extracting " + victim + ": ").size()) << "with its reason";
}

// At DEBUG the console and the file get the same records, and the compressed file holds the
// same text as the plain one.
TEST_F(ShippedLoggingConfig, LogHoldsTheConsolesRecordsAndItsBz2TheSameText) {
    const auto r = manager_.run({"-d", "extract", "D"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string log = read_text(manager_.log_file());
    const auto logged = logged_messages(log);
    ASSERT_GE(logged.size(), 5U) << log;
    // The console's lines, without the lines that only the console shows (echoed, not logged).
    std::vector<std::string> console;
    for (const auto& line : plain_lines(r.out))
        if (std::find(logged.begin(), logged.end(), line) != logged.end()) console.push_back(line);
    EXPECT_EQ(console, logged) << r.out << "\n---\n" << log;
    fs::path compressed = manager_.log_file();
    compressed += ".bz2";
    EXPECT_EQ(core::logging::bz2_decompress_file(compressed), log);
}

// --log-file moves the records of the shipped configuration, and of an installation, which uses
// it, to the file named; nothing is written to the default file then.
TEST_F(ShippedLoggingConfig, LogFileOptionMovesTheRecords) {
    const fs::path chosen = tmp_ / "chosen.log";
    const auto r = manager_.run({"--log-file", e2e::utf8(chosen), "nop"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(read_text(chosen), HasSubstr(" kelomanager.cmdline:INFO: User invoked: kelomanager --log-file "));
    EXPECT_FALSE(fs::exists(manager_.log_file()));

    const fs::path installed = tmp_ / "installed.log";
    const fs::path dest = tmp_ / "updates";
    const auto install = e2e::run(
        e2e::installer_exe(), {e2e::utf8(e2e::installer_exe()), "--log-file", e2e::utf8(installed), e2e::utf8(dest)});
    EXPECT_EQ(install.status, 0) << install.out << install.err;
    EXPECT_THAT(read_text(installed), HasSubstr(" install-kelomanager:INFO: Installing kelomanager "));
    EXPECT_FALSE(fs::exists(dest / "logs"));
}

TEST(InstallerLogging, AnInstallationLogsWhereTheInstalledManagerDoes) {
    e2e::TempDir tmp;
    const fs::path dest = tmp.path() / "updates";
    e2e::RunOptions options;
    options.env = {{"NO_COLOR", std::nullopt}, {"COLUMNS", "80"}};
    const auto install = e2e::run(e2e::installer_exe(), {e2e::utf8(e2e::installer_exe()), e2e::utf8(dest)}, options);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    const fs::path log = dest / "logs" / "kelomanager.log";
    EXPECT_THAT(read_text(log), HasSubstr(" install-kelomanager:INFO: Installing kelomanager "));

    const fs::path manager = dest / e2e::kelomanager_exe().filename();
    const auto run = e2e::run(manager, {e2e::utf8(manager), "nop"}, options);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string both = read_text(log);
    EXPECT_LT(both.find("Installing kelomanager"), both.find("User invoked: kelomanager nop"));
}

}  // namespace
