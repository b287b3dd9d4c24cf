/*
 * Tests the POSIX directory lookup by setting HOME and the XDG variables through ScopedEnv.
 * ScopedEnv saves each variable's earlier value and restores it, or unsets it, when the scope
 * ends, so every block starts and ends with the process environment as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "Platform/Dirs/standard_dirs.hpp"

namespace platform::dirs {
namespace {

// Sets (or unsets, with nullopt) environment variables for one test and restores them after it.
class ScopedEnv {
public:
    // The old value is copied into a string before set runs, since setenv may replace the storage
    // that getenv pointed to.
    ScopedEnv(std::map<std::string, std::optional<std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    // Variables that were unset before are unset again; the others get their saved text back.
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) set(name, value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // The final 1 lets setenv overwrite an existing value.
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(StandardDirsPosixTest, XdgVariablesWinAndTheirDefaultsHangBelowHome) {
    {
        // Unsetting every XDG variable exposes the fallbacks under HOME and the fixed system
        // paths.
        const ScopedEnv env({{"HOME", "/home/u"},
                             {"XDG_DATA_HOME", std::nullopt},
                             {"XDG_CONFIG_HOME", std::nullopt},
                             {"XDG_CACHE_HOME", std::nullopt},
                             {"XDG_STATE_HOME", std::nullopt},
                             {"XDG_DATA_DIRS", std::nullopt},
                             {"XDG_CONFIG_DIRS", std::nullopt}});
        EXPECT_EQ(home_dir(), "/home/u");
        EXPECT_EQ(user_data_dir(), "/home/u/.local/share");
        EXPECT_EQ(user_config_dir(), "/home/u/.config");
        EXPECT_EQ(user_cache_dir(), "/home/u/.cache");
        EXPECT_EQ(user_log_dir(), "/home/u/.local/state");
        EXPECT_EQ(site_data_dir(), "/usr/local/share");
        EXPECT_EQ(site_config_dir(), "/etc/xdg");
    }
    {
        // For the list variables, only the first entry counts.
        const ScopedEnv env({{"HOME", "/home/u"},
                             {"XDG_DATA_HOME", "/d"},
                             {"XDG_CONFIG_HOME", "/c"},
                             {"XDG_CACHE_HOME", "/k"},
                             {"XDG_STATE_HOME", "/s"},
                             {"XDG_DATA_DIRS", "/sd1:/sd2"},
                             {"XDG_CONFIG_DIRS", "/sc1:/sc2"}});
        EXPECT_EQ(user_data_dir(), "/d");
        EXPECT_EQ(user_config_dir(), "/c");
        EXPECT_EQ(user_cache_dir(), "/k");
        EXPECT_EQ(user_log_dir(), "/s");
        EXPECT_EQ(site_data_dir(), "/sd1");
        EXPECT_EQ(site_config_dir(), "/sc1");
    }
}

TEST(StandardDirsPosixTest, RelativeXdgValuesAreIgnoredAndAnEmptyHomeFallsBackToThePasswordDatabase) {
    // An empty HOME forces the password-database lookup, and the relative XDG_CONFIG_HOME is
    // ignored. XDG_CONFIG_DIRS starts with the relative "etc", so the whole variable is ignored
    // despite its absolute second entry, giving /etc/xdg.
    const ScopedEnv env({{"HOME", ""}, {"XDG_CONFIG_HOME", "relative/dir"}, {"XDG_CONFIG_DIRS", "etc:/x"}});
    EXPECT_TRUE(home_dir().is_absolute());
    EXPECT_EQ(user_config_dir(), home_dir() / ".config");
    EXPECT_EQ(site_config_dir(), "/etc/xdg");
}

}  // namespace
}  // namespace platform::dirs
