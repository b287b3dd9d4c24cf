// The unexpected-error report names the throwing function where the stack frames carry names:
// MinGW builds print "??" for every frame.
#include <gtest/gtest.h>

#include "e2e_support.hpp"

namespace {

TEST(CliFailures, UnexpectedErrorReportNamesTheThrowingFunction) {
    const auto r = e2e::run(e2e::kelomanager_exe(), {e2e::kelomanager_exe().string(), "force-error"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("kelomanager::register_force_error"), std::string::npos) << r.err;
}

}  // namespace
