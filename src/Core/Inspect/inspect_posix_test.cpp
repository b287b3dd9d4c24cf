#include <gtest/gtest.h>

#include <stdexcept>

#include "Core/Inspect/exception_report.hpp"

// POSIX only: there the stack is recorded where the error is thrown and frames carry names.
namespace core::inspect {
namespace {

[[gnu::noinline]] void deep_thrower() { throw std::runtime_error("boom"); }

TEST(UnhandledReportPosix, StackNamesTheThrowingFunction) {
    std::exception_ptr error;
    try {
        deep_thrower();
    } catch (...) {
        error = std::current_exception();
    }
    const std::string report = unhandled_error_report(error);
    EXPECT_NE(report.find("deep_thrower"), std::string::npos) << report;
}

}  // namespace
}  // namespace core::inspect
