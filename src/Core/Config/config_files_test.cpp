/*
 * Tests reading configuration files with the place of each value, through encodings, aliases and
 * merge keys. It also covers the error chains of faulty files and the merging and logging of files
 * found in a search order.
 */
#include "Core/Config/config_files.hpp"

#include <gtest/gtest.h>

#include "Core/Config/config_operations.hpp"
#include "Core/Config/config_test_support.hpp"
#include "Core/FileTools/path_text.hpp"
#include "support/temp_dir.hpp"

namespace core::config {
namespace {

using namespace std::string_literals;
using platform::List;
using platform::Mapping;
using platform::Value;
using test::chain_of;
using test::source_lines;
using Lines = std::vector<std::string>;

std::string native(const std::filesystem::path& p) { return core::filetools::native_text(p); }

TEST(ReadConfigFile, EveryValueWithItsFileLineAndColumn) {
    const test_support::TempDir dir;
    // UTF-16 with a byte order mark and Windows line ends, as a Windows editor saves it.
    std::string text = "\xFF\xFE"s;
    // Appending a zero byte after each character spells the text as little-endian UTF-16,
    // following the FF FE byte order mark.
    for (const char c : "a: 1\r\nb:\r\n  - x\r\n  - {c: '\xE9', d: ~}\r\ne:\r\n"s) text += {c, '\0'};
    const auto path = dir.write("app.yaml", text);
    const ConfigDict config = read_config_file(path);
    EXPECT_EQ(config.entries(),
              (Mapping{{"a", 1}, {"b", List{"x", Mapping{{"c", "\xC3\xA9"}, {"d", Value()}}}}, {"e", Value()}}));
    const std::string p = native(path);
    // Places are 1-based and point at the value itself. In the fourth line, the quote opening c's
    // value is column 9 and d's ~ is column 17; null values get places like any other.
    EXPECT_EQ(source_lines(config.source()),
              (Lines{"a -> from " + p + ":1:4", "b[0] -> from " + p + ":3:5", "b[1].c -> from " + p + ":4:9",
                     "b[1].d -> from " + p + ":4:17", "e -> from " + p + ":5:3"}));
    EXPECT_TRUE(config.source().at({"a"})->equals(FileConfigSource(p, ":1:4")));
    // The table then holds an entry for every leaf, nulls included.
    EXPECT_NO_THROW(ensure_full_config_source(config));

    // Empty text, a comment alone and a lone null each give an empty configuration and an empty
    // table.
    for (const char* empty : {"", "# only a comment\n", "~\n"}) {
        const ConfigDict none = read_config_file(dir.write("empty.yaml", empty));
        EXPECT_TRUE(none.entries().empty()) << empty;
        EXPECT_TRUE(none.source().empty()) << empty;
    }
}

TEST(ReadConfigFile, ValuesReachedThroughAliasesAndMergeKeysHaveThePlacesWhereTheyWereWritten) {
    const test_support::TempDir dir;
    const auto path = dir.write("logging.yaml",
                                "handler_defaults: &defaults\n"
                                "  level: INFO\n"
                                "  formatter: plain\n"
                                "handlers:\n"
                                "  console:\n"
                                "    <<: *defaults\n"
                                "    level: DEBUG\n"
                                "  file: {<<: *defaults, filename: app.log}\n"
                                "filters: &f [indent]\n"
                                "root: {filters: *f}\n");
    // Aliased and merged values keep the places of the anchored text, so one place can serve
    // several paths.
    const ConfigDict config = read_config_file(path);
    const Mapping defaults{{"level", "INFO"}, {"formatter", "plain"}};
    EXPECT_EQ(config.entries(),
              (Mapping{{"handler_defaults", defaults},
                       {"handlers",
                        Mapping{{"console", Mapping{{"formatter", "plain"}, {"level", "DEBUG"}}},
                                {"file", Mapping{{"level", "INFO"}, {"formatter", "plain"}, {"filename", "app.log"}}}}},
                       {"filters", List{"indent"}},
                       {"root", Mapping{{"filters", List{"indent"}}}}}));
    const std::string p = "-> from " + native(path);
    // handlers.console.level has DEBUG's own place, 7:12, because the explicit key overrides the
    // merged INFO. Both filters[0] and root.filters[0] point at the anchored sequence's item,
    // 9:14.
    EXPECT_EQ(source_lines(config.source()),
              (Lines{"handler_defaults.level " + p + ":2:10", "handler_defaults.formatter " + p + ":3:14",
                     "handlers.console.formatter " + p + ":3:14", "handlers.console.level " + p + ":7:12",
                     "handlers.file.level " + p + ":2:10", "handlers.file.formatter " + p + ":3:14",
                     "handlers.file.filename " + p + ":8:35", "filters[0] " + p + ":9:14",
                     "root.filters[0] " + p + ":9:14"}));
    EXPECT_NO_THROW(ensure_full_config_source(config));
}

// Each case lists the error chain from its outer context down to the root cause.
TEST(ReadConfigFile, FaultsEndInTheirCauseWithItsPlace) {
    const test_support::TempDir dir;
    std::filesystem::create_directory(dir / "folder.yaml");
    struct Case {
        std::filesystem::path path;
        Lines chain;
    };
    const Case cases[] = {
        {dir / "absent.yaml", {"while reading configuration file", "missing file"}},
        {dir / "folder.yaml",
         {"while reading configuration file", "missing file", "not a regular file but a directory"}},
        {dir.write("bad.yaml",
                   "\xEF\xBB\xBF"
                   "a: \xC0"),  // the byte order mark decides: no other encoding is tried
         {"while reading configuration file",
          "cannot decode byte 0xC0 at offset 6 (line 1, column 4) as utf-8: invalid start byte"}},
        {dir.write("mixed.yaml", "a: 1\r\nb: 2\n"),
         {"while reading configuration file", "Unambiguous newlines: Unix (LF) and Windows (CR-LF)"}},
        {dir.write("twice.yaml", "a: 1\na: 2\n"),
         {"while parsing configuration YAML", "while parsing YAML",
          "duplicate key 'a' at line 2, column 1 (first at line 1, column 1)"}},
        {dir.write("nan.yaml", "a: 1\n.nan: 2\n"),
         {"while parsing configuration YAML", "while parsing YAML",
          "key nan at line 2, column 1 is not a number, which equals no key, not even itself"}},
        {dir.write("list.yaml", "\n- a\n"),
         {"while parsing configuration YAML",
          "a configuration must be a mapping of keys to values, not a list (line 2, column 1)"}},
        {dir.write("text.yaml", "just text"),
         {"while parsing configuration YAML",
          "a configuration must be a mapping of keys to values, not a text (line 1, column 1)"}},
    };
    // The failing case's path is printed with the mismatch.
    for (const Case& c : cases) EXPECT_EQ(chain_of([&] { read_config_file(c.path); }), c.chain) << c.path;
}

// Files are merged value by value: a comes from the later file, b.x stays from the first, and the
// list b.y is replaced whole by [3].
TEST(GetConfig, LaterFilesWinValueByValue) {
    const test_support::TempDir dir;
    dir.write("home/app.yaml", "a: 1\nb: {x: 1, y: [1, 2]}\n");
    dir.write("cwd/app.yaml", "a: 2\nb: {y: [3]}\n");
    // The middle place has no file, so it is only logged as not found.
    const SearchOrder order{{"home directory", dir / "home", "app.yaml"},
                            {"nowhere", dir / "none", "app.yaml"},
                            {"current working directory", dir / "cwd", "app.yaml"}};
    const test::LogCapture log;
    const ConfigDict config = get_config(order);
    EXPECT_EQ(config.entries(), (Mapping{{"a", 2}, {"b", Mapping{{"x", 1}, {"y", List{3}}}}}));
    const std::string home = native(dir / "home" / "app.yaml");
    const std::string cwd = native(dir / "cwd" / "app.yaml");
    // Each merged value keeps the source of the file it came from.
    EXPECT_EQ(source_lines(config.source()),
              (Lines{"a -> from " + cwd + ":1:4", "b.x -> from " + home + ":2:8", "b.y[0] -> from " + cwd + ":2:9"}));
    // Every search place is checked and logged before any file is read.
    EXPECT_EQ(log.messages(), (Lines{
                                  "Checking home directory (" + native(dir / "home") + ") for file app.yaml",
                                  "Found file " + home,
                                  "Checking nowhere (" + native(dir / "none") + ") for file app.yaml",
                                  native(dir / "none" / "app.yaml") + " not found",
                                  "Checking current working directory (" + native(dir / "cwd") + ") for file app.yaml",
                                  "Found file " + cwd,
                                  "Reading config from " + home,
                                  "Reading config from " + cwd,
                              }));

    // A search over only the empty place gives an empty configuration.
    EXPECT_TRUE(get_config({order[1]}).entries().empty());
    dir.write("cwd/app.yaml", "a: [");
    // A later file that cannot be parsed fails the whole merge, and the outermost message names
    // that file.
    EXPECT_EQ(chain_of([&] { get_config(order); }).at(0), "while reading config file " + cwd);
}

}  // namespace
}  // namespace core::config
