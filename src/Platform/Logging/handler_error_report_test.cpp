#include "Platform/Logging/handler_error_report.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Logging/logger.hpp"

namespace platform::logging {
namespace {

using std::chrono::seconds;

/// Fails every record with the error its message names.
class FailingHandler : public Handler {
protected:
    void emit(LogRecord& record) override { throw std::runtime_error(record.getMessage()); }
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct Step {
    const char* why;
    const char* error;
    int seconds_later;
    bool reported;
    const char* unreported;  // the count line the report carries, if any
};

TEST(HandlerErrorReport, EveryFailureIsReportedAndRepeatsOfOneAtMostOnceAMinute) {
    reset_logging();
    std::chrono::steady_clock::time_point now{};
    set_report_clock([&now] { return now; });
    auto h = std::make_shared<FailingHandler>();
    h->set_name("failing");
    Logger& l = get_logger("handler.errors");
    l.addHandler(h);
    const std::vector<Step> steps = {
        {"the first failure", "disk full", 0, true, nullptr},
        {"the same failure again at once", "disk full", 1, false, nullptr},
        {"and again", "disk full", 1, false, nullptr},
        {"a different failure", "permission denied", 1, true, nullptr},
        {"the first one again, a minute after its report", "disk full", 58, true, "came 2 times since its last report"},
        {"the second one again, just under a minute after its report", "permission denied", 0, false, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        now += seconds(s.seconds_later);
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(l.error(s.error));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(err, "--- Logging error ---"), s.reported ? 1U : 0U) << err;
        if (s.reported) {
            EXPECT_NE(err.find(std::string("runtime_error: ") + s.error), std::string::npos) << err;
            EXPECT_NE(err.find("Handler: 'failing'"), std::string::npos) << err;
        }
        if (s.unreported != nullptr) {
            EXPECT_NE(err.find(s.unreported), std::string::npos) << err;
        }
    }
    reset_logging();
}

}  // namespace
}  // namespace platform::logging
