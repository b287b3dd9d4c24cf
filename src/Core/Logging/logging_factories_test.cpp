/*
 * Drives whole dictConfig runs through these factories, using a configuration shaped like the
 * built-in default. Console output goes to an ostringstream through an ext reference that each
 * test registers, and the compressed file goes to a temporary directory. Each test resets the
 * platform logging and the stored globals on both sides, because the level keeps only its first
 * value.
 */
#include "Core/Logging/logging_factories.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Core/Logging/bz2_log_stream.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Core/Logging/logging_globals.hpp"
#include "Core/Logging/logging_scope.hpp"
#include "Platform/Logging/dict_config.hpp"
#include "support/temp_dir.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;
using platform::List;
using platform::Mapping;
using platform::Value;

// Builds a nested mapping Value inline, so the configuration reads as a literal.
Value map(std::initializer_list<Mapping::Entry> entries) { return Value(Mapping(entries)); }

class FactoriesTest : public ::testing::Test {
protected:
    // The resets come before install_logging_extensions, and set_logging_level in a test only
    // takes effect because reset_logging_globals cleared the previous test's level.
    void SetUp() override {
        pl::reset_logging();
        reset_logging_globals();
        install_logging_extensions();
        // The lambda captures this, so every resolution wraps this fixture's own out stream.
        pl::config_registry().add_ext("test.factories.out",
                                      [this] { return Value(std::make_shared<pl::StreamObject>(out, "test")); });
    }
    void TearDown() override {
        pl::reset_logging();
        reset_logging_globals();
    }

    // The shape of the built-in default configuration, with a compressed log file beside the console.
    Value config(const char* console_formatter) const {
        return map({
            {"version", 1},
            {"disable_existing_loggers", false},
            {"root", map({{"level", "ext://Core.Logging.level"}, {"handlers", List{Value("console"), Value("file")}}})},
            {"handlers", map({{"console", map({{"()", "logging.StreamHandler"},
                                               {"stream", "ext://test.factories.out"},
                                               {"formatter", console_formatter},
                                               {"filters", List{Value("add_logging_indent_filter"),
                                                                Value("add_color_level_name_filter")}}})},
                              {"file", map({{"()", "ext://Core.Logging.RotatingBz2FileHandler"},
                                            {"filename", (dir / "app.log").string()},
                                            {"maxBytes", 1000},
                                            {"backupCount", 2},
                                            {"formatter", "file"},
                                            {"filters", List{Value("shortcut"), Value("strip")}}})}})},
            {"formatters",
             map({{"raw", map({{"()", "ext://Core.Logging.PrefixedFormatter"},
                               {"prefix", "%(indent)s"},
                               {"format", "%(message)s"}})},
                  {"detailed",
                   map({{"datefmt", "%Y-%m-%d %H:%M:%S"},
                        {"format", "[%(asctime)s] %(thread)6d %(name)s:%(color_levelname)s: %(message)s"}})},
                  {"file", map({{"()", "Core.Logging.PreciseTimeFormatter"},
                                {"format", "%(short_name)s %(levelname)s %(message)s"}})}})},
            {"filters",
             map({{"add_logging_indent_filter", map({{"()", "ext://Core.Logging.AddLoggingScopeIndentFilter"},
                                                     {"record_field", "indent"},
                                                     {"indent", "  "}})},
                  {"add_color_level_name_filter",
                   map({{"()", "ext://Core.Logging.AddColorLevelNameFilter"}, {"record_field", "color_levelname"}})},
                  {"shortcut", map({{"()", "ext://Core.Logging.AddLoggerNameShortcutFilter"},
                                    {"record_field", "short_name"},
                                    {"part_count", 1}})},
                  {"strip", map({{"()", "ext://Core.Logging.StripAnsiFilter"}})}})},
            {"loggers", map({{"Core.Logging.LoggingScope", map({{"level", "CRITICAL"}})}})},
        });
    }

    std::ostringstream out;
    test_support::TempDir temp_;
    // temp_ is declared before dir, so member initialisation order guarantees the directory exists
    // when dir reads its path.
    const fs::path dir = temp_.path();
};

// The console prints "  " before each line while inside one scope, and the file gets short_name
// "...config" (prefix "..." plus 1 part) with the ANSI codes stripped.
TEST_F(FactoriesTest, DefaultShapedConfigurationWithCompressedFile) {
    set_logging_level("INFO");
    pl::dictConfig(config("raw"));
    const auto log = getLogger("Core.App.config");
    // Below the INFO level, so it reaches neither the console nor the file.
    log.debug("hidden");
    {
        const auto scope = logging_scope().scoped();
        log.info("two\nlines");
    }
    log.warning("\x1b[31mred\x1b[0m text");
    EXPECT_EQ(out.str(), "  two\n  lines\n\x1b[31mred\x1b[0m text\n");
    // Closes the handlers, so the compressed file is complete before it is decompressed.
    pl::shutdown();
    EXPECT_EQ(bz2_decompress_file(dir / "app.log.bz2"), "...config INFO two\nlines\n...config WARNING red text\n");
}

TEST_F(FactoriesTest, DetailedConsoleColoursTheLevelName) {
    set_logging_level("DEBUG");
    pl::dictConfig(config("detailed"));
    // The add_color_level_name_filter wraps ERROR in colour codes, and the detailed format puts
    // asctime in brackets first, hence the '[' check.
    getLogger("kelomanager").error("boom");
    const std::string text = out.str();
    EXPECT_NE(text.find(" kelomanager:\x1b[31;1mERROR\x1b[0m: boom\n"), std::string::npos) << text;
    EXPECT_EQ(text[0], '[');
}

TEST_F(FactoriesTest, BadFactoryArgumentsStopTheConfiguration) {
    set_logging_level("INFO");
    Value cfg = config("raw");
    // A text where part_count needs an integer.
    cfg.as_mapping_mut()["filters"].as_mapping_mut()["shortcut"].as_mapping_mut().set("part_count", "two");
    EXPECT_THROW(pl::dictConfig(cfg), pl::ConfigError);
    // Rebuilt from scratch so the second failure is only the unknown "colour" key.
    cfg = config("raw");
    cfg.as_mapping_mut()["handlers"].as_mapping_mut()["file"].as_mapping_mut().set("colour", true);
    EXPECT_THROW(pl::dictConfig(cfg), pl::ConfigError);
}

}  // namespace
}  // namespace core::logging
