/*
 * Tests the logging setup: the level the mode options choose, the built-in default configuration
 * and the sources it records, and `configure_logging` run end to end against files in a temporary
 * directory. The fixture resets platform logging, the stored level and log file name, and the
 * substitution variables both before and after each test, because the first level and log file
 * name stored in the process stay for every later call. Tests that watch the debug log attach a
 * recording handler to the root logger first. Applying a configuration replaces the root's
 * handlers, so the recorder only captures records emitted before the apply step. Failure tests
 * check both the message text and whether the exception is a user error.
 */
#include "Core/Logging/configure_logging.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "Core/App/confidential.hpp"
#include "Core/App/program_location.hpp"
#include "Core/Config/config_operations.hpp"
#include "Core/Config/config_source.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Inspect/src_info.hpp"
#include "Core/Logging/logging_globals.hpp"
#include "Core/Logging/substitutions.hpp"
#include "Core/TextTools/strip.hpp"
#include "Core/errors.hpp"
#include "Platform/Dirs/standard_dirs.hpp"
#include "Platform/Logging/logger.hpp"
#include "Platform/Logging/recording_handler.hpp"
#include "support/read_file.hpp"
#include "support/temp_dir.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;
using platform::Value;

using test_support::read_file;

// Every test starts and ends with the process's logging as a new process has it.
class ConfigureLoggingTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Resets platform logging, the stored logging globals and the substitution variables, so that
    // every `configure_logging` call inside a test stores its own values rather than inheriting
    // the ones a previous test set.
    static void reset() {
        pl::reset_logging();
        reset_logging_globals();
        detail::reset_substitutions();
    }

    // A configuration file of the test's own directory.
    fs::path write_config(const std::string& name, const std::string& text) const {
        const fs::path path = tmp_.path() / name;
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the path is returned. Binary mode writes exactly the given bytes,
        // which keeps the line and column numbers the error tests expect the same on every
        // platform.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The debug records of a configuration, shown as --debug-logging-config shows them.
    std::shared_ptr<pl::RecordingHandler> record_debug() {
        // The recorder sits on the root at DEBUG so it catches the DEBUG records
        // `configure_logging` emits before it applies the configuration. The pointer is returned
        // so tests can check afterwards that the applied configuration replaced it.
        auto recorder = std::make_shared<pl::RecordingHandler>();
        pl::root_logger().addHandler(recorder);
        pl::root_logger().setLevel(pl::DEBUG);
        return recorder;
    }

    // Each test gets a fresh fixture object, and therefore its own directory for configuration and
    // log files.
    test_support::TempDir tmp_;
};

TEST(LoggingLevelByCliOptions, ModeOptionsChooseTheLevel) {
    struct Case {
        bool debug, quiet, verbose;
        const char* level;
    } const cases[] = {
        {false, false, false, "CRITICAL"}, {false, true, false, "CRITICAL"}, {false, false, true, "INFO"},
        {false, true, true, "WARNING"},    {true, false, false, "DEBUG"},    {true, true, true, "DEBUG"},
    };
    // Debug wins over everything. Quiet alone stays at CRITICAL, because quiet only turns
    // verbose's INFO into WARNING.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "debug=" << c.debug << " quiet=" << c.quiet << " verbose=" << c.verbose);
        EXPECT_EQ(logging_level_by_cli_options(c.debug, c.quiet, c.verbose), c.level);
    }
}

TEST(DefaultLoggingConfig, RawConsoleBelowDebugWithTheSourceThatSaysWhy) {
    const core::CfgPath formatter{"handlers", "console", "formatter"};
    for (const std::string level : {"CRITICAL", "INFO", "DEBUG"}) {
        SCOPED_TRACE(level);
        const config::ConfigDict config = default_logging_config(level);
        config::ensure_full_config_source(config);
        const Value* handlers = config.entries().find(Value("handlers"));
        ASSERT_NE(handlers, nullptr);
        const bool detailed = level == "DEBUG";
        EXPECT_EQ(handlers->as_mapping().at("console").as_mapping().at("formatter"),
                  Value(detailed ? "detailed" : "raw"));
        // For example, level "INFO" gives the source "computed from INFO logging level", while
        // "DEBUG" keeps "detailed" with the source "by default".
        EXPECT_EQ(config.source().at(formatter)->str(),
                  detailed ? "by default" : "computed from " + level + " logging level");
        // Only the console formatter's source depends on the level; the root level is "by default"
        // in every case.
        EXPECT_EQ(config.source().at({"root", "level"})->str(), "by default");
    }
}

TEST_F(ConfigureLoggingTest, MissingFileGivesTheDefaultAndTheLevelsRecordsOnly) {
    const auto recorder = record_debug();
    // A path given on the command line is used as it is even though it does not exist. Since it is
    // not a regular file the default is taken, but a file was still chosen, so the "not found"
    // message must be absent.
    configure_logging({.verbose = true, .logging_config_file = tmp_.path() / "missing.yaml", .app_name = "app"});
    EXPECT_EQ(logging_level(), "INFO");
    std::string shown;
    for (const auto& m : recorder->messages) shown += core::texttools::strip_ansi(m) + "\n";
    EXPECT_NE(shown.find("Using default logging configuration"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("No logging configuration file found"), std::string::npos) << "a file was chosen";
    // The two blanks come from `log_config`, and "version: 1" is one of the top-level values laid
    // under every configuration.
    EXPECT_NE(shown.find("  version: 1  # by default\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("formatter: 'raw'  # computed from INFO logging level"), std::string::npos) << shown;
    // The applied configuration replaced the handler that recorded the process.
    EXPECT_EQ(pl::root_logger().handlers().size(), 1U);
    EXPECT_NE(pl::root_logger().handlers()[0], recorder);
    EXPECT_TRUE(pl::root_logger().isEnabledFor(pl::INFO));
    EXPECT_FALSE(pl::root_logger().isEnabledFor(pl::DEBUG));
}

// File names are filled in, other values stay as written; a file's own top-level values win
// over the built-in ones.
TEST_F(ConfigureLoggingTest, FileNamesGetTheVariablesAndOnlyThey) {
    // The variable is set before configuring, so the "exe" handler's file name can be filled from
    // it.
    set_substitution("EXE_DIR", filetools::native_text(tmp_.path() / "exe"));
    // The directory is created ahead, so the "exe" handler's file has an existing directory to be
    // opened in.
    fs::create_directories(tmp_.path() / "exe");
    const fs::path config = write_config("logging.yaml",
                                         "version: 1\n"
                                         "disable_existing_loggers: true\n"
                                         "root: {level: INFO, handlers: [cli, exe]}\n"
                                         "formatters:\n"
                                         "  plain: {format: '%(message)s ${HOME}'}\n"
                                         "handlers:\n"
                                         "  cli: {class: logging.FileHandler, filename: '${CLI_LOG_FILENAME}',"
                                         " formatter: plain}\n"
                                         "  exe: {class: logging.FileHandler, filename: '$EXE_DIR/a$$b.log',"
                                         " formatter: plain}\n");
    // Loggers live as long as the process: a name of this run only is one that did not exist before.
    static int run = 0;
    // The counter makes the logger names unique across repeated runs of this test within one
    // process, since loggers are never removed.
    const std::string suffix = std::to_string(++run);
    pl::Logger& earlier = pl::get_logger("configure-logging-test.earlier" + suffix);
    configure_logging({.logging_config_file = config, .log_file = tmp_.path() / "cli.log", .app_name = "app"});
    pl::get_logger("configure-logging-test.after" + suffix).info("hello");
    // The file sets disable_existing_loggers to true, so a logger that existed before the call
    // writes nothing. Each file must therefore hold only the "hello" line.
    earlier.info("not written: the file switches earlier loggers off");
    // Shutting down flushes and closes the file handlers before their files are read.
    pl::shutdown();
    // "${HOME}" stays literal because only values under a "filename" key are filled in. "$$" in
    // the other file name becomes a single "$", giving "a$b.log".
    EXPECT_EQ(read_file(tmp_.path() / "cli.log"), "hello ${HOME}\n");
    EXPECT_EQ(read_file(tmp_.path() / "exe" / "a$b.log"), "hello ${HOME}\n");
}

TEST_F(ConfigureLoggingTest, EarlierLoggersStayOnUnlessTheFileSaysOtherwise) {
    // The file does not set disable_existing_loggers, so the laid-under "false" applies.
    const fs::path config = write_config("logging.yaml", "root: {level: INFO}\n");
    pl::Logger& earlier = pl::get_logger("configure-logging-test.kept");
    // The logger is switched on explicitly here, so the check depends on `configure_logging`
    // alone.
    earlier.set_disabled(false);
    configure_logging({.logging_config_file = config, .app_name = "app"});
    EXPECT_FALSE(earlier.disabled());
}

TEST_F(ConfigureLoggingTest, LogFileFromTheOptionThenTheProgramThenTheUsersLogDirectory) {
    struct Case {
        std::optional<fs::path> option;
        std::optional<fs::path> computed;
        fs::path expected;
    } const cases[] = {
        {"option.log", "computed.log", "option.log"},
        {std::nullopt, "computed.log", "computed.log"},
        {std::nullopt, std::nullopt, platform::dirs::user_log_dir() / "Dare" / "app" / "3.1" / "app.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.string());
        // The reset is repeated inside the loop because otherwise the first case's stored log file
        // name would stay for the later cases.
        reset();
        std::vector<std::string> asked;
        configure_logging({.logging_config_file = tmp_.path() / "missing.yaml",
                           .get_log_file =
                               [&](const auto& name, const auto& author, const auto& version) {
                                   // Dereferencing the three parts is valid here only because this
                                   // test passes a name, an author and a version.
                                   asked.push_back(*name + "/" + *author + "/" + *version);
                                   return c.computed;
                               },
                           .log_file = c.option,
                           .app_name = "app",
                           .app_author = "Dare",
                           .app_version = "3.1"});
        EXPECT_EQ(log_filename(), filetools::path_to_utf8(c.expected));
        // With `--log-file` given, the program's function is never called; otherwise it is called
        // exactly once, with the three parts in this order.
        EXPECT_EQ(asked, c.option ? std::vector<std::string>{} : std::vector<std::string>{"app/Dare/3.1"});
        EXPECT_FALSE(fs::exists(c.expected)) << "nothing is created while configuring";
    }
}

TEST_F(ConfigureLoggingTest, ProgramsLocatorIsAskedOnlyWithoutAFileFromTheCommandLine) {
    const fs::path located = write_config("located.yaml", "root: {level: WARNING}\n");
    int calls = 0;
    const auto locator = [&](const auto&, const auto&, const auto&) -> std::optional<fs::path> {
        ++calls;
        return located;
    };
    configure_logging({.get_logging_cfg = locator, .app_name = "app"});
    // With no command-line file, the locator is asked once and its file's root level is applied.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pl::root_logger().level(), pl::WARNING);
    const fs::path given = write_config("given.yaml", "root: {level: ERROR}\n");
    configure_logging({.logging_config_file = given, .get_logging_cfg = locator, .app_name = "app"});
    // With a command-line file, the locator is not called again, so the count stays at one and the
    // given file's ERROR level wins.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pl::root_logger().level(), pl::ERROR);
}

// The program's locator for the debug log's "custom function" line: a plain function, named
// there by its own name and definition, not by the place that handed it over.
// Its signature fits one line, which is the line its definition has in the debug information.
using Part = std::optional<std::string>;
// This records the line of the definition below. The signature must stay on that single line for
// the regular expression to match the debug information.
constexpr int LOCATOR_LINE = __LINE__ + 1;
std::optional<fs::path> locate_test_config(const Part&, const Part&, const Part&) { return std::nullopt; }

TEST_F(ConfigureLoggingTest, DebugLogNamesAPlainLocatorByItsOwnNameAndDefinition) {
    // This skips the test when the build's debug information cannot name the function.
    if (!core::inspect::function_src_info(reinterpret_cast<core::inspect::AnyFunction>(&locate_test_config))) {
        GTEST_SKIP() << "no function names in this build's debug information (Windows builds show addresses)";
    }
    const auto recorder = record_debug();
    // Passing the plain function, rather than a lambda, makes `AppPathFunction` keep its address,
    // so the log names the function itself and not the call site.
    configure_logging({.get_logging_cfg = locate_test_config, .get_log_file = locate_test_config, .app_name = "app"});
    std::string shown;
    for (const auto& m : recorder->messages) shown += m + "\n";
    for (const char* what : {"log file", "logging configuration file"}) {
        // The expected form is the demangled name with the anonymous namespace written as
        // "{anonymous}", followed by the file and the line in parentheses.
        const std::regex named(std::string("Computing ") + what +
                               R"( with custom function core::logging::\{anonymous\}::locate_test_config )"
                               R"(\(.*configure_logging_test\.cpp:)" +
                               std::to_string(LOCATOR_LINE) + R"(\)\n)");
        EXPECT_TRUE(std::regex_search(shown, named)) << what << "\n" << shown;
    }
}

// A name the program gives is the one in use: the log says so, and never that it was taken
// from the executable's name (the configuration search asks for that name all the same).
TEST_F(ConfigureLoggingTest, TheLogSaysWhereTheApplicationNameCameFrom) {
    const char* const argv[] = {"/opt/tools/renamed-manager"};
    struct Case {
        std::optional<std::string> app_name;
        bool taken_from_executable;
    };
    // Names no configuration file is found for: the search runs, and finds nothing.
    const Case cases[] = {{"kelo-given-app-name", false}, {std::nullopt, true}};
    for (const Case& c : cases) {
        // The program location is reset and set again in each case, so the executable name
        // "renamed-manager" is the one available for deriving the application name.
        app::detail::reset_program_location();
        app::set_program_arguments(1, argv);
        const auto recorder = record_debug();
        configure_logging({.app_name = c.app_name});
        const auto& m = recorder->messages;
        // The message appears exactly once when no name is given and never when the program gives
        // one.
        EXPECT_EQ(std::count(m.begin(), m.end(), "Application name taken from main executable name: renamed-manager"),
                  c.taken_from_executable ? 1 : 0)
            << c.app_name.value_or("(none)");
        reset();
    }
    app::detail::reset_program_location();
}

// A configuration that cannot be used leaves the logging as it was.
TEST_F(ConfigureLoggingTest, FailuresChangeNothing) {
    const auto recorder = std::make_shared<pl::RecordingHandler>();
    pl::root_logger().addHandler(recorder);
    // The duplicate "level" key makes parsing fail. The outer UserError names the file, and its
    // nested cause names the YAML parse.
    const fs::path broken = write_config("broken.yaml", "root:\n  level: INFO\n  level: DEBUG\n");
    try {
        configure_logging({.logging_config_file = broken, .app_name = "app"});
        ADD_FAILURE() << "no error";
    } catch (const core::UserError& e) {
        EXPECT_EQ(std::string(e.what()), "while reading logging configuration file " + filetools::native_text(broken));
        try {
            std::rethrow_if_nested(e);
            ADD_FAILURE() << "no cause";
        } catch (const core::UserError& cause) {
            EXPECT_EQ(std::string(cause.what()), "while parsing configuration YAML");
        }
    }
    // The unknown variable NOPE makes substitution throw a configuration error rather than a
    // UserError, and the message still names the variable.
    const fs::path unknown = write_config("unknown.yaml",
                                          "handlers:\n  f: {class: logging.FileHandler, "
                                          "filename: '${NOPE}/x.log'}\n");
    try {
        configure_logging({.logging_config_file = unknown, .app_name = "app"});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(dynamic_cast<const core::UserError*>(&e), nullptr) << "not the user's error: " << e.what();
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos) << e.what();
    }
    // After both failures the root still holds only the recorder added above, so neither attempt
    // changed the logging.
    ASSERT_EQ(pl::root_logger().handlers().size(), 1U);
    EXPECT_EQ(pl::root_logger().handlers()[0], recorder);
}

// A configuration the facility cannot apply stays an unexpected error (no user error), but its
// first line names the file, the key path as written, its line and column, and the reason.
TEST_F(ConfigureLoggingTest, AConfigurationThatCannotBeAppliedNamesItsFileAndKeyPath) {
    struct Case {
        const char* why;
        const char* handler;  // the lines of handler "h"
        const char* at;       // key path and place
        const char* reason;
    };
    const Case cases[] = {
        {"an unknown handler class", "    class: NoSuchHandler\n", "handlers.h.class (line 5, column 12)",
         "unknown handler class 'NoSuchHandler'"},
        {"a filter factory as a handler", "    (): ext://Core.Logging.StripAnsiFilter\n",
         "handlers.h.() (line 5, column 9)", "unknown handler class 'Core.Logging.StripAnsiFilter'"},
        {"interval 0", "    (): ext://Core.Logging.TimedRotatingFileHandler\n    filename: t.log\n    interval: 0\n",
         "handlers.h.interval (line 7, column 15)",
         "Core.Logging.TimedRotatingFileHandler: argument 'interval' must be a whole number from 1 to 2147483647, "
         "not 0"},
        {"an empty file name", "    (): ext://Core.Logging.RotatingBz2FileHandler\n    filename: ''\n",
         "handlers.h.filename (line 6, column 15)",
         "Core.Logging.RotatingBz2FileHandler: argument 'filename' is an empty file name"},
        {"a malformed placeholder",
         "    (): ext://Core.Logging.RotatingBz2FileHandler\n    filename: ${EXE_DIR/x.log\n",
         "handlers.h.filename (line 6, column 15)",
         "invalid placeholder at line 1, column 1: '$' must be followed by '$', a name or '{name}'"},
        {"version 2", nullptr, "version (line 1, column 10)", "Unsupported version: 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A case without handler lines instead writes a document with version 2, whose value
        // starts at column 10.
        const std::string text = c.handler == nullptr ? "version: 2\nroot: {level: INFO}\n"
                                                      : std::string(
                                                            "version: 1\nroot: {level: INFO, handlers: [h]}\n"
                                                            "handlers:\n  h:\n") +
                                                            c.handler;
        const fs::path config = write_config("bad.yaml", text);
        try {
            configure_logging({.logging_config_file = config, .app_name = "app"});
            ADD_FAILURE() << "applied";
        } catch (const std::exception& e) {
            EXPECT_EQ(dynamic_cast<const core::UserError*>(&e), nullptr) << "not the user's error: " << e.what();
            // The file appears quoted as native text, followed by the key path with its place and
            // then the reason.
            EXPECT_EQ(std::string(e.what()), "Cannot apply logging configuration file " +
                                                 platform::quote_text(filetools::native_text(config)) + ": " + c.at +
                                                 ": " + c.reason);
        }
    }
}

TEST(LogConfig, ConfidentialValuesAreMaskedAndEveryLineIndented) {
    config::ConfigDict config = config::set_config_source(
        Value(platform::Mapping{
            {"handlers", platform::Mapping{{"db", platform::Mapping{{"password", app::confidential_str("s3cret")},
                                                                    {"level", "INFO"}}}}}}),
        config::text_source("by default"));
    pl::reset_logging();
    auto recorder = std::make_shared<pl::RecordingHandler>();
    pl::Logger& logger = pl::get_logger("log-config-test");
    logger.addHandler(recorder);
    logger.setLevel(pl::DEBUG);
    // The lambda is a lazy message: `log_config` builds the YAML only when the record is actually
    // wanted.
    getLogger("log-config-test").debug([&](const LogFn& log) { log_config(log, config); });
    // Logging is reset right after the single record, so the handler added here does not stay
    // attached to the named logger.
    pl::reset_logging();
    ASSERT_EQ(recorder->messages.size(), 1U);
    const std::string text = core::texttools::strip_ansi(recorder->messages[0]);
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    // The two leading blanks are added to YAML's own four-blank nesting. So "handlers" starts at
    // column 2, "db" at 6 and its keys at 10, and the confidential value shows only as the mask.
    EXPECT_EQ(text,
              "Final logging configuration:\n"
              "  handlers:\n"
              "      db:\n"
              "          password: '********'  # by default\n"
              "          level: 'INFO'  # by default");
}

}  // namespace
}  // namespace core::logging
