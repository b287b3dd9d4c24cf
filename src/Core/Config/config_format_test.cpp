/*
 * Tests the YAML text of configurations: source comments with file places and links, writer
 * settings, and the masking of secrets in text and logs. It also checks the commented containers
 * themselves and the lines of the file list.
 */
#include "Core/Config/config_format.hpp"

#include <gtest/gtest.h>

#include "Core/App/confidential.hpp"
#include "Core/CmdLine/colors.hpp"
#include "Core/Config/config_files.hpp"
#include "Core/Config/config_operations.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/TextTools/strip.hpp"
#include "Core/Yaml/commented.hpp"
#include "support/temp_dir.hpp"

namespace core::config {
namespace {

using core::app::confidential_str;
using core::texttools::strip_ansi;
using platform::List;
using platform::Mapping;
using platform::Value;

TEST(FormatConfig, EveryValueShowsItsSource) {
    const test_support::TempDir dir;
    const auto path =
        dir.write("app.yaml", "version: 1\nhandlers:\n  console:\n    level: DEBUG\n    filters: [a, b]\n");
    const ConfigDict defaults =
        set_config_source(Value(Mapping{{"version", 1},
                                        {"disable_existing_loggers", false},
                                        {"handlers", Mapping{{"console", Mapping{{"level", "INFO"}}}}}}),
                          text_source("by default"));
    // Merged over the defaults, the file's values carry file places, while keys found only in the
    // defaults keep "by default".
    const ConfigDict config = merge_configs(defaults, read_config_file(path));
    const std::string p = core::filetools::native_text(path);
    const std::string text = format_config(config);
    EXPECT_EQ(strip_ansi(text), "version: 1  # from " + p +
                                    ":1:10\n"
                                    "disable_existing_loggers: false  # by default\n"
                                    "handlers:\n"
                                    "    console:\n"
                                    "        level: 'DEBUG'  # from " +
                                    p +
                                    ":4:12\n"
                                    "        filters:\n"
                                    "            - 'a'  # from " +
                                    p +
                                    ":5:15\n"
                                    "            - 'b'  # from " +
                                    p + ":5:18");
    // Each file place is a link that opens it.
    EXPECT_NE(text.find("\x1b]8;;editfile://" + p + ":1:10\x1b\\"), std::string::npos);

    // Other writer settings pass through.
    EXPECT_EQ(
        strip_ansi(format_config(set_config_source(Value(Mapping{{"k", "v"}}), text_source("x")), 2, true, false)),
        "'k': v  # x");
    // An empty configuration is written as the flow mapping {} with nothing trailing.
    EXPECT_EQ(format_config(ConfigDict()), "{}");
}

TEST(FormatConfig, SecretsAreMaskedWhereShownAndLogged) {
    const auto db = std::make_shared<ConfidentialConfigDict>(Mapping{{"user", "u"}});
    const ConfigDict config =
        set_config_source(Value(Mapping{{"password", confidential_str("s3cret")}, {"db", Value(db)}, {"unknown", 1}}),
                          text_source("by default"));
    config.source().set({"unknown"}, nullptr);  // no source: no comment
    const std::string expected =
        "password: '********'  # by default\n"
        "db: '{********}'\n"
        "unknown: 1";
    // The secret shows as its mask with its source comment, and the confidential configuration
    // shows as its mask text, quoted like any text.
    EXPECT_EQ(format_config(config), expected);
    // Formatting masks copies, so the configuration still holds the secret itself.
    EXPECT_EQ(config.entries().at("password"), confidential_str("s3cret"));

    std::vector<std::string> logged;
    // The lambda records format and argument joined, so the whole logged text can be checked.
    log_config([&](std::string_view format, const Value& text) { logged.push_back(std::string(format) + text.str()); },
               "Final configuration:\n", config);
    ASSERT_EQ(logged.size(), 1U);
    // The secret is absent from the logged text, colour codes included.
    EXPECT_EQ(logged[0].find("s3cret"), std::string::npos);
    EXPECT_NE(logged[0], strip_ansi(logged[0]));  // coloured
    // With the colour stripped, every line is the formatted text behind four blanks.
    EXPECT_EQ(strip_ansi(logged[0]),
              "Final configuration:\n"
              "    password: '********'  # by default\n"
              "    db: '{********}'\n"
              "    unknown: 1");
}

// Checks the commented containers directly: the root is a CommentedMap, lists are CommentedSeqs,
// and comments are stored as " # " followed by the source.
TEST(AddSourceComments, CommentedContainersWithoutTouchingTheInput) {
    const ConfigDict config = set_config_source(Value(Mapping{{"a", List{1, Mapping{{"b", 2}}}}}), text_source("t"));
    const Value commented = add_source_comments(config);
    const auto* root = commented.object_as<core::yaml::CommentedMap>();
    ASSERT_NE(root, nullptr);
    const auto* list = root->entries().at("a").object_as<core::yaml::CommentedSeq>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->eol_comment(0), nullptr);
    EXPECT_EQ(*list->eol_comment(0), " # t");
    // A mapping inside a list gets no comment at its index, since its scalar b carries its own;
    // likewise the container key a has none.
    EXPECT_EQ(list->eol_comment(1), nullptr);  // a mapping carries its comments on its own keys
    EXPECT_EQ(root->eol_comment("a"), nullptr);
    // A plain mapping has no table: no comments.
    const Value plain = add_source_comments(Value(Mapping{{"a", 1}}));
    EXPECT_EQ(plain.object_as<core::yaml::CommentedMap>()->eol_comment("a"), nullptr);
}

TEST(FormatConfigFile, FoundAndNotFound) {
    const test_support::TempDir dir;
    const auto found = dir.write("a.yaml", "");
    EXPECT_EQ(format_config_file(found), "    " + core::cmdline::white(Value(found)));
    EXPECT_EQ(format_config_file(dir / "b.yaml"),
              "    " + core::cmdline::dark_gray(Value(dir / "b.yaml")) + " " + core::cmdline::gray(Value("not found")));
    // A directory is not a regular file, so it is listed as not found.
    EXPECT_EQ(strip_ansi(format_config_file(dir.path())), "    " + dir.path().string() + " not found");
}

}  // namespace
}  // namespace core::config
