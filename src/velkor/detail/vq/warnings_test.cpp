/*
 * Checks the printer's exact text against the colour sequences from the echo test support. Also
 * checks that warn logs every call, while the channel shows a message only once for each source
 * location it comes from.
 */
#include "velkor/detail/vq/warnings.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "velkor/detail/vq/echo_test_support.hpp"

namespace vq {
namespace {

using testing::GRAY;
using testing::R;
using testing::YELLOW;

// Writes leave the position at the end of the file, so the stream is rewound before it is read
// byte by byte up to EOF.
std::string read_all(std::FILE* stream) {
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text.push_back(static_cast<char>(c));
    return text;
}

TEST(WarningPrinter, LocationInDarkGrayThenCategoryThenMessageInYellow) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    show_warning("check this", core::user_warning(), "cfg", 12, stream);
    show_warning("old", core::WarningCategory{"DeprecationWarning"}, "a.cpp", 3, stream);
    EXPECT_EQ(read_all(stream), GRAY + "cfg:12: " + R + "User warning: " + YELLOW + "check this" + R + "\n" + GRAY +
                                    "a.cpp:3: " + R + "DeprecationWarning: " + YELLOW + "old" + R + "\n");
    std::fclose(stream);
}

TEST(Warn, LogsAndShowsEachMessageOncePerSourceLocation) {
    struct Shown {
        std::string message;
        std::string file;
        std::uint_least32_t line;
    };
    std::vector<Shown> shown;
    // The shown-once record is cleared first, so warnings issued earlier from these same locations
    // cannot hide these calls.
    core::reset_warnings_shown_for_tests();
    core::set_warning_printer([&](const std::string& message, const core::WarningCategory&, const std::string& file,
                                  std::uint_least32_t line) {
        shown.push_back({message, file, line});
    });
    std::vector<std::string> logged;
    const LogFunction log = [&](const std::string&, const std::vector<platform::Value>& args) {
        logged.push_back(args.at(0).str());
    };
    // All three passes of the loop share one source location, so only the first is shown. The call
    // below comes from another line and is shown as well: four logged, two shown.
    for (int i = 0; i < 3; ++i) warn(log, "twice from one place");
    // __LINE__ - 1 is the loop's line, and the separate call two lines below it is line + 2.
    const std::uint_least32_t line = __LINE__ - 1;
    warn(log, "twice from one place");
    // The test printer captures local vectors by reference, so it is replaced before they go out
    // of scope. The shown-once record is then cleared so later tests start fresh.
    install_warning_printer();
    core::reset_warnings_shown_for_tests();

    EXPECT_EQ(logged.size(), 4u) << "every call is logged";
    ASSERT_EQ(shown.size(), 2u) << "shown once per source location";
    EXPECT_EQ(shown[0].line, line);
    EXPECT_NE(shown[0].file.find("warnings_test.cpp"), std::string::npos) << "attributed to warn's caller";
    EXPECT_EQ(shown[1].line, line + 2);
}

}  // namespace
}  // namespace vq
