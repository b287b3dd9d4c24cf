/*
 * Tests for computing environment differences, writing a new value in terms of the old one as a
 * %NAME% reference, and echoing or logging environment changes and command calls. The helper v
 * makes a plain text value. The env_changes case builds a small old and new environment with a
 * removed name, an extended PATH, a confidential TOKEN and a hidden name. It then checks the same
 * three changes through the returned list, the coloured echo and the log.
 */
#include "velkor/detail/vq/env_changes.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "Core/App/confidential.hpp"
#include "velkor/detail/vq/echo_test_support.hpp"

namespace vq {
namespace {

platform::Value v(const char* text) { return platform::Value(text); }

TEST(EnvDiff, RemovedAddedAndChangedNamesSortedByName) {
    // The old mapping comes first: B changed and D added are reported, while C, whose old value is
    // empty and which is absent from the new mapping, gives no entry.
    EXPECT_EQ(env_diff({{"A", v("1")}, {"B", v("2")}, {"C", v("")}}, {{"A", v("1")}, {"B", v("3")}, {"D", v("4")}}),
              (EnvMapping{{"B", v("3")}, {"D", v("4")}}));
    // A removed name is reported with an empty value.
    EXPECT_EQ(env_diff({{"X", v("1")}}, {}), (EnvMapping{{"X", v("")}}));
    // Exact comparison keeps "a" and "A" apart, and in byte order "A" sorts first.
    EXPECT_EQ(env_diff({{"a", v("1")}}, {{"A", v("1")}}), (EnvMapping{{"A", v("1")}, {"a", v("")}}))
        << "names are compared exactly";
}

// The old value is replaced by %PATH% only at the start or the end of the new value, next to a
// ';'. A value in the middle ("x;a;y") is left alone, and a missing or empty old value is never
// referenced.
TEST(NewEnvVarValueUsingOld, TheOldValueIsWrittenAsAReference) {
    struct Case {
        std::optional<std::string> old_value;
        std::string new_value;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a", "a;b", "%PATH%;b"}, {"a", "b;a", "b;%PATH%"},
        {"a", "a;a", "%PATH%;a"},  // the beginning is tested first
        {"a", "x;a;y", "x;a;y"},  {std::nullopt, "b;", "b;"},
        {"", ";x", ";x"},  // an empty old value is absent
    };
    for (const auto& c : cases) {
        EXPECT_EQ(new_env_var_value_using_old("PATH", c.old_value, c.new_value), c.shown) << c.new_value;
    }
}

TEST(EnvChanges, HiddenNamesNeverShowAndSecretsShowTheirMasks) {
    const EnvMapping old_env = {{"PATH", v("C:\\bin")}, {"GONE", v("x")}};
    const EnvMapping new_env = {{"PATH", v("C:\\bin;C:\\tools")},
                                {"TOKEN", platform::Value(std::make_shared<core::app::ConfidentialStr>("s3cret"))},
                                {"HIDDEN", v("h")}};
    // Unlike env_diff, env_changes takes the new environment first. HIDDEN is dropped, leaving
    // GONE, PATH and TOKEN in name order.
    const auto changes = env_changes(new_env, old_env, {"HIDDEN"});
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].first, "GONE");
    EXPECT_EQ(changes[0].second, v(""));
    // The old "C:\bin" is the prefix of the new PATH, so it is shown as a reference.
    EXPECT_EQ(changes[1].second, v("%PATH%;C:\\tools"));
    EXPECT_EQ(changes[2].first, "TOKEN");

    testing::ConsoleReset reset;
    testing::CapturedEcho out;
    echo_env_changes(new_env, old_env, {"HIDDEN"}, out.options());
    const std::string& g = testing::GREEN;
    const std::string& r = testing::R;
    // Each change is one line: a coloured "set", then a coloured NAME=value. The confidential
    // TOKEN appears only as its mask.
    EXPECT_EQ(out.text, g + "set" + r + " " + g + "GONE=" + r + "\n" + g + "set" + r + " " + g +
                            "PATH=%PATH%;C:\\tools" + r + "\n" + g + "set" + r + " " + g + "TOKEN=********" + r + "\n");

    std::vector<std::string> logged;
    // The test log function records the format and the first argument, joined by '|', so the test
    // can check both.
    const LogFunction log = [&](const std::string& format, const std::vector<platform::Value>& args) {
        logged.push_back(format + "|" + args.at(0).str());
    };
    log_env_changes(log, new_env, old_env, {"HIDDEN"});
    ASSERT_EQ(logged.size(), 1u);
    // One call is expected. The format carries the header and a %s, and the single argument holds
    // every change indented by four spaces, joined with line feeds and with no final one.
    EXPECT_EQ(
        logged[0],
        "Changing environment variables:\n%s|    set GONE=\n    set PATH=%PATH%;C:\\tools\n    set TOKEN=********");
    logged.clear();
    log_env_changes(log, old_env, old_env);
    // Neither equal environments nor a std::nullopt argument produces a log call.
    log_env_changes(log, std::nullopt);
    EXPECT_TRUE(logged.empty()) << "no changes, nothing logged";
}

TEST(LogCmdLineCall, ArgumentsAreMaskedAndQuoted) {
    std::string logged;
    // "a b" is quoted because it holds a space, and the confidential password is masked.
    log_cmd_line_call([&](const std::string& format,
                          const std::vector<platform::Value>& args) { logged = format + "|" + args.at(0).str(); },
                      {v("tool"), v("a b"), platform::Value(std::make_shared<core::app::ConfidentialStr>("pw"))});
    EXPECT_EQ(logged, "Calling command\n    %s|tool \"a b\" ********");
}

}  // namespace
}  // namespace vq
