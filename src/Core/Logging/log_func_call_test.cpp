/*
 * Tests log_func_call end to end through a recording handler. It checks the masked call text, that
 * results and errors pass through, and that nothing is logged below DEBUG while the wrapped
 * function still runs.
 */
#include "Core/Logging/log_func_call.hpp"

#include <gtest/gtest.h>

#include "Core/App/confidential.hpp"
#include "Core/TextTools/strip.hpp"
#include "Platform/Logging/recording_handler.hpp"

namespace core::logging {
namespace {

namespace pl = platform::logging;

TEST(LogFuncCall, LogsTheCallWithMaskedArgumentsAndPassesResultsAndErrors) {
    pl::reset_logging();
    auto rec = std::make_shared<pl::RecordingHandler>();
    pl::Logger& logger = pl::get_logger("funccall");
    logger.addHandler(rec);
    logger.setLevel(pl::DEBUG);
    int calls = 0;
    const auto wrapped = log_func_call<int>(
        getLogger("funccall"), "extract", std::function<int(const platform::Mapping&)>([&](const platform::Mapping& a) {
            ++calls;
            if (a.contains(platform::Value("fail"))) throw std::runtime_error("f");
            return 7;
        }));
    const platform::Mapping args{{platform::Value("dest_dir"), platform::Value("D")},
                                 {platform::Value("password"), core::app::confidential_str("secret")}};
    EXPECT_EQ(wrapped(args), 7);
    ASSERT_EQ(rec->messages.size(), 1U);
    // The text without its colours: the password's place holds the mask, and only there.
    EXPECT_EQ(core::texttools::strip_ansi(rec->messages[0]),
              "calling extract(**{'dest_dir': 'D', 'password': '********'})");
    // The secret must be absent from the raw message, colours included, and not only from the
    // stripped text.
    EXPECT_EQ(rec->messages[0].find("secret"), std::string::npos) << rec->messages[0];
    // A call that throws still logs first, which is why two messages are counted below.
    EXPECT_THROW(wrapped(platform::Mapping{{platform::Value("fail"), platform::Value(true)}}), std::runtime_error);
    // Not enabled for DEBUG: nothing logged, the function still runs.
    logger.setLevel(pl::INFO);
    EXPECT_EQ(wrapped(args), 7);
    EXPECT_EQ(rec->messages.size(), 2U);
    // Three calls: the successful one, the failing one, and the one made while DEBUG was off.
    EXPECT_EQ(calls, 3);
    pl::reset_logging();
}

}  // namespace
}  // namespace core::logging
