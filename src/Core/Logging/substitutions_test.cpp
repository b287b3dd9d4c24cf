/*
 * Checks that _get_substitutions gives the ten table variables in their fixed order, adds the
 * application variables only when given and not empty, and merges extra substitutions in place or
 * at the end. Each test begins and ends with the extra substitutions and the logging globals
 * reset, so values one test sets never reach another.
 */
#include "Core/Logging/substitutions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FileTools/path_text.hpp"
#include "Core/Logging/logging_globals.hpp"
#include "Platform/Dirs/executable_path.hpp"
#include "Platform/Dirs/standard_dirs.hpp"

namespace core::logging {
namespace {

class SubstitutionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        detail::reset_substitutions();
        reset_logging_globals();
    }
    // Repeats the resets so that state left by a test does not reach later tests in the same
    // process.
    void TearDown() override { SetUp(); }
};

// Keys in mapping order, so comparing with a vector checks their order as well as their presence.
std::vector<std::string> names(const platform::Mapping& m) {
    std::vector<std::string> out;
    for (const auto& [key, value] : m) out.push_back(key.as_text());
    return out;
}

// The names every call returns first, in this order.
const std::vector<std::string> TABLE = {
    "HOME",           "EXE_DIR",       "USER_DIR",        "USER_DATA_DIR", "USER_CONFIG_DIR",
    "USER_CACHE_DIR", "SITE_DATA_DIR", "SITE_CONFIG_DIR", "USER_LOG_DIR",  "CLI_LOG_FILENAME"};

TEST_F(SubstitutionsTest, TableOrderWithThePlatformsDirectoriesInNativeForm) {
    // Two names are stored, yet the expected CLI_LOG_FILENAME is "first.log": the first name
    // stored in the process is the one reported.
    set_log_filename(std::filesystem::path("first.log"));
    set_log_filename(std::filesystem::path("second.log"));
    const auto vars = _get_substitutions("kelomanager", "Dare", "3.1");
    std::vector<std::string> expected = TABLE;
    expected.insert(expected.end(), {"APP_NAME", "APP_AUTHOR", "APP_VERSION"});
    EXPECT_EQ(names(vars), expected);
    const auto native = [](const std::filesystem::path& p) { return platform::Value(filetools::native_text(p)); };
    EXPECT_EQ(vars.at("HOME"), native(platform::dirs::home_dir()));
    EXPECT_EQ(vars.at("USER_DIR"), native(platform::dirs::home_dir()));
    EXPECT_EQ(vars.at("USER_LOG_DIR"), native(platform::dirs::user_log_dir()));
    EXPECT_EQ(vars.at("SITE_CONFIG_DIR"), native(platform::dirs::site_config_dir()));
    // Dereferences the lookup's result, so this expects running_executable_path to succeed here,
    // the branch exe_dir takes before its fallback.
    EXPECT_EQ(vars.at("EXE_DIR"), native(platform::dirs::running_executable_path()->parent_path()));
    EXPECT_EQ(vars.at("CLI_LOG_FILENAME"), platform::Value("first.log")) << "the first name stored in the process";
    EXPECT_EQ(vars.at("APP_VERSION"), platform::Value("3.1"));
}

TEST_F(SubstitutionsTest, ApplicationVariablesOnlyWhenGivenAndNotEmpty) {
    struct Case {
        std::string name;
        std::optional<std::string> author, version;
        std::vector<std::string> extra;
    } cases[] = {
        {"app", std::nullopt, std::nullopt, {"APP_NAME"}},
        {"app", "", "", {"APP_NAME"}},
        {"", "Dare", std::nullopt, {"APP_AUTHOR"}},
        {"app", std::nullopt, "1.0", {"APP_NAME", "APP_VERSION"}},
    };
    // An empty author or version counts as absent; an empty name drops APP_NAME, while a given
    // author still adds APP_AUTHOR, as in the third case.
    for (const auto& c : cases) {
        std::vector<std::string> expected = TABLE;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(names(_get_substitutions(c.name, c.author, c.version)), expected)
            << "author " << c.author.value_or("(none)") << ", version " << c.version.value_or("(none)");
    }
}

TEST_F(SubstitutionsTest, ExtraEntriesReplaceInPlaceOrFollowInTheOrderFirstSet) {
    EXPECT_EQ(set_substitution("EXE_DIR", "dest"), std::nullopt);
    EXPECT_EQ(set_substitution("ZETA", "z"), std::nullopt);
    EXPECT_EQ(set_substitution("ALPHA", "a"), std::nullopt);
    EXPECT_EQ(set_substitution("EXE_DIR", "other dest"), std::optional<std::string>("dest"));
    EXPECT_EQ(set_substitution("ZETA", "z2"), std::optional<std::string>("z"));
    // APP_NAME was not an extra yet, so nothing comes back, even though the table later holds that
    // name.
    EXPECT_EQ(set_substitution("APP_NAME", "renamed"), std::nullopt);

    const auto vars = _get_substitutions("app", std::nullopt, std::nullopt);
    std::vector<std::string> expected = TABLE;
    // EXE_DIR and APP_NAME keep their places; ZETA and ALPHA follow in the order first set, not in
    // alphabetical order.
    expected.insert(expected.end(), {"APP_NAME", "ZETA", "ALPHA"});
    EXPECT_EQ(names(vars), expected);
    EXPECT_EQ(vars.at("EXE_DIR"), platform::Value("other dest")) << "the stored value, not the executable's directory";
    EXPECT_EQ(vars.at("ZETA"), platform::Value("z2"));
    EXPECT_EQ(vars.at("APP_NAME"), platform::Value("renamed"));
}

}  // namespace
}  // namespace core::logging
