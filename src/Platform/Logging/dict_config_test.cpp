/*
 * Tests dictConfig against a fixture that resets logging and registers two ext references and a
 * "test.TagFilter" factory in the config registry. "test.out" yields a stream object writing into
 * the fixture's `out`, and "test.level" yields "INFO". full_config builds one complete mapping: a
 * console stream handler with the tagging filter, a rotating file handler in a temporary
 * directory, a root logger and the loggers "app" and "quiet". Each test applies it, or a changed
 * copy, and checks where records land, which existing loggers get disabled, the ConfigError a
 * broken copy raises, and that the old set-up survives a failure and is closed by a successful
 * replacement.
 */
#include "Platform/Logging/dict_config.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Logging/file_handler.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/read_file.hpp"
#include "support/temp_dir.hpp"

namespace platform::logging {
namespace {

namespace fs = std::filesystem;

// Wrap brace lists in Value so that nested configurations can be written as literals.
Value map(std::initializer_list<Mapping::Entry> entries) { return Value(Mapping(entries)); }
Value list(std::initializer_list<Value> items) { return Value(List(items)); }

/// Adds a fixed field to every record.
class TagFilter : public Filter {
public:
    explicit TagFilter(std::string tag) : tag_(std::move(tag)) {}
    // Returning true keeps every record; the field it sets is what "%(tag)s" in the "plain" format
    // prints, hence the leading "T|" in the expected output.
    bool filter(LogRecord& record) override {
        record.set_field("tag", tag_);
        return true;
    }

private:
    std::string tag_;
};

using test_support::read_file;

class DictConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Run here and in TearDown so that no handler or logger set by an earlier test reaches
        // this one.
        reset_logging();
        auto& r = config_registry();
        r.add_ext("test.out", [this] { return Value(std::make_shared<StreamObject>(out, "test")); });
        r.add_ext("test.level", [] { return Value("INFO"); });
        // The factory takes its single argument "tag" and calls finish before building the filter.
        r.add_filter_factory("test.TagFilter", [](Kwargs& kw) -> std::shared_ptr<Filter> {
            auto tag = kw.require_text("tag");
            kw.finish();
            return std::make_shared<TagFilter>(tag);
        });
    }
    void TearDown() override { reset_logging(); }

    Value full_config() {
        return map({
            {"version", 1},
            {"disable_existing_loggers", false},
            {"formatters", map({{"plain", map({{"format", "%(tag)s|%(levelname)-7s|%(name)s|%(message)s"}})},
                                {"bare", map({{"()", "logging.Formatter"}, {"format", "%(message)s"}})}})},
            {"filters", map({{"tagger", map({{"()", "ext://test.TagFilter"}, {"tag", "T"}})},
                             {"only_app", map({{"name", "app"}})}})},
            {"handlers", map({{"console", map({{"()", "logging.StreamHandler"},
                                               {"stream", "ext://test.out"},
                                               {"formatter", "plain"},
                                               {"filters", list({"tagger"})}})},
                              {"file", map({{"class", "logging.handlers.RotatingFileHandler"},
                                            {"filename", (dir / "app.log").string()},
                                            {"maxBytes", 100},
                                            {"backupCount", 1},
                                            {"level", "WARNING"},
                                            {"formatter", "bare"}})}})},
            {"root", map({{"level", "ext://test.level"}, {"handlers", list({"console"})}})},
            {"loggers",
             map({{"app", map({{"level", "DEBUG"}, {"handlers", list({"file"})}, {"filters", list({"only_app"})}})},
                  {"quiet", map({{"level", "ERROR"}, {"propagate", false}})}})},
        });
    }

    // Declared before `dir`, because members are initialized in declaration order and `dir` reads
    // temp_.path().
    test_support::TempDir temp_;
    const fs::path dir = temp_.path();
    std::ostringstream out;
};

TEST_F(DictConfigTest, BuildsHandlersFormattersFiltersAndLoggers) {
    dictConfig(full_config());
    // "app.part" has no level and so inherits DEBUG from "app". The record skips the file handler,
    // which is set to WARNING, and reaches root's console. "%-7s" pads "DEBUG" to seven
    // characters, which gives "T|DEBUG  |app.part|…".
    get_logger("app.part").debug("to console only");
    get_logger("app").warning("to both");
    get_logger("other").info("root level INFO from a reference");
    get_logger("other").debug("dropped");
    get_logger("quiet").error("not propagated, no handler of its own: last resort not used either");
    EXPECT_EQ(out.str(),
              "T|DEBUG  |app.part|to console only\n"
              "T|WARNING|app|to both\n"
              "T|INFO   |other|root level INFO from a reference\n");
    // Only the WARNING record passes the file handler's level, and the "bare" format writes just
    // the message.
    EXPECT_EQ(read_file(dir / "app.log"), "to both\n");
    EXPECT_EQ(get_logger("quiet").getEffectiveLevel(), ERROR);
    EXPECT_FALSE(get_logger("quiet").propagate());
}

// "app.child" is a child of the configured "app", so it stays enabled, but its level is reset to
// NOTSET. "old.one" is named nowhere in the configuration and is disabled.
TEST_F(DictConfigTest, ExistingLoggersAreDisabledUnlessAskedOtherwiseAndChildrenReset) {
    Logger& old = get_logger("old.one");
    Logger& child = get_logger("app.child");
    child.setLevel(CRITICAL);
    Value cfg = full_config();
    cfg.as_mapping_mut().set("disable_existing_loggers", true);
    dictConfig(cfg);
    EXPECT_TRUE(old.disabled());
    EXPECT_FALSE(child.disabled());
    EXPECT_EQ(child.level(), NOTSET);
    // The default keeps them on.
    old.set_disabled(false);
    // With the key removed, dictConfig disables "old.one" again, so leaving the key out acts like
    // true.
    cfg.as_mapping_mut().erase("disable_existing_loggers");
    dictConfig(cfg);
    EXPECT_TRUE(old.disabled());
}

// Each case changes a fresh copy of full_config. The error must carry the expected message and key
// path, and after each attempt "app" must still write through the first configuration.
TEST_F(DictConfigTest, FailingConfigurationLeavesTheRunningSetUpAlone) {
    dictConfig(full_config());
    struct Case {
        const char* why;
        std::function<void(Mapping&)> change;
        const char* message;
        const char* key_path;
    };
    const Case cases[] = {
        {"unknown factory",
         [](Mapping& c) { c["handlers"].as_mapping_mut()["console"].as_mapping_mut().set("()", "nope.Handler"); },
         "Unable to configure handler 'console'", "handlers.console.()"},
        {"missing formatter",
         [](Mapping& c) { c["handlers"].as_mapping_mut()["console"].as_mapping_mut().set("formatter", "none"); },
         "Unable to configure handler 'console'", "handlers.console.formatter"},
        {"unknown argument",
         [](Mapping& c) { c["handlers"].as_mapping_mut()["file"].as_mapping_mut().set("colour", true); },
         "Unable to configure handler 'file'", "handlers.file.colour"},
        {"missing handler", [](Mapping& c) { c["root"].as_mapping_mut().set("handlers", List{Value("gone")}); },
         "Unable to configure root logger", "root.handlers.0"},
        {"bad level", [](Mapping& c) { c["loggers"].as_mapping_mut()["app"].as_mapping_mut().set("level", "LOUD"); },
         "Unable to configure logger 'app'", "loggers.app.level"},
        {"unknown reference", [](Mapping& c) { c["root"].as_mapping_mut().set("level", "ext://no.such"); },
         "Unable to configure root logger", "root.level"},
        {"bad format",
         [](Mapping& c) { c["formatters"].as_mapping_mut()["plain"].as_mapping_mut().set("format", "%(x"); },
         "Unable to configure formatter 'plain'", "formatters.plain"},
        {"width beyond the bound: refused when configured, not at the first record",
         [](Mapping& c) {
             c["formatters"].as_mapping_mut()["plain"].as_mapping_mut().set("format", "%(message)2000000000s");
         },
         "Unable to configure formatter 'plain'", "formatters.plain"},
        {"an interval below 1",
         [](Mapping& c) {
             c["handlers"].as_mapping_mut()["file"] =
                 map({{"class", "logging.handlers.TimedRotatingFileHandler"}, {"filename", "t.log"}, {"interval", 0}});
         },
         "Unable to configure handler 'file'", "handlers.file.interval"},
        {"version", [](Mapping& c) { c.set("version", 2); }, "Unsupported version: 2", "version"},
    };
    // Any exception other than ConfigError escapes the loop and fails the test; a call that does
    // not throw is reported through ADD_FAILURE.
    for (const auto& c : cases) {
        Value cfg = full_config();
        c.change(cfg.as_mapping_mut());
        try {
            dictConfig(cfg);
            ADD_FAILURE() << c.why;
        } catch (const ConfigError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.why;
            std::string path;
            // Joins the key path with dots, so a list index shows as a number, as in
            // "root.handlers.0".
            for (const Value& key : e.key_path()) path += (path.empty() ? "" : ".") + key.str();
            EXPECT_EQ(path, c.key_path) << c.why;
        }
        get_logger("app").warning("still configured");
    }
    // Ten records of 17 bytes each exceed maxBytes 100. Before the sixth record, 85 + 17 ≥ 100
    // triggers a rollover, so app.log holds records six to ten and still begins with "still
    // configured".
    EXPECT_EQ(read_file(dir / "app.log").find("still configured"), 0U);
}

// The second configuration has no "loggers" entry. "app" loses its file handler, root keeps only
// "h", and app.log stays at "first" because its old handler was closed.
TEST_F(DictConfigTest, NewConfigurationReplacesAndClosesOldHandlers) {
    dictConfig(full_config());
    get_logger("app").error("first");
    const Value second =
        map({{"version", 1},
             {"handlers", map({{"h", map({{"class", "logging.StreamHandler"}, {"stream", "ext://test.out"}})}})},
             {"root", map({{"level", "DEBUG"}, {"handlers", list({"h"})}})}});
    dictConfig(second);
    get_logger("app").error("second");
    EXPECT_EQ(read_file(dir / "app.log"), "first\n");
    EXPECT_TRUE(get_logger("app").handlers().empty());
    EXPECT_EQ(root_logger().handlers().size(), 1U);
}

}  // namespace
}  // namespace platform::logging
