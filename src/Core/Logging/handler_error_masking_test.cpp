// A handler that fails shows the record in its report; confidential values stay masked there
// as everywhere else.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Core/App/confidential.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Platform/Logging/logger.hpp"

namespace core::logging {
namespace {

namespace pl = platform::logging;

class FailingHandler : public pl::Handler {
protected:
    void emit(pl::LogRecord&) override { throw std::runtime_error("disk on fire"); }
};

// The full report, which debug mode asks for, shows the record's arguments.
TEST(HandlerErrorMasking, ReportShowsTheMaskNotTheSecret) {
    pl::reset_logging();
    pl::set_full_error_reports(true);
    const auto log = getLogger("masking");
    log.logger().addHandler(std::make_shared<FailingHandler>());
    testing::internal::CaptureStderr();
    log.warning("login of %s with %s", "alice", core::app::confidential_str("hunter2"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("disk on fire"), std::string::npos) << err;
    EXPECT_NE(err.find("Arguments: ('alice', '********')"), std::string::npos) << err;
    EXPECT_EQ(err.find("hunter2"), std::string::npos) << err;
    pl::reset_logging();
}

}  // namespace
}  // namespace core::logging
