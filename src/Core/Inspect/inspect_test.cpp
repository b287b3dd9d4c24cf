/*
 * Tests the inspection helpers: how src_info formats known and unknown parts and the caller's own
 * place, how handle_stop_and_explore absorbs a StopAndExplore and copies its variables into a
 * scope, and how unhandled_error_report tells a nested cause from an error made while handling
 * another. Each test builds its error locally and keeps it as an exception_ptr where needed. Texts
 * are checked by prefix (rfind at 0) or by containment, and the report is printed when a check
 * fails.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "Core/Inspect/error_context.hpp"
#include "Core/Inspect/exception_report.hpp"
#include "Core/Inspect/src_info.hpp"
#include "Core/Inspect/stop_and_explore.hpp"

namespace core::inspect {
namespace {

TEST(SrcInfo, DropsUnknownPartsWithTheirSeparators) {
    // Every part is known, so the module, a full stop and the name come first, then the file and
    // line in brackets.
    EXPECT_EQ(src_info(SrcInfo{"F", "run", 12, "App.main"}), "App.main.run (F:12)");
    // Without a file, the whole bracketed part goes, even though a line is given.
    EXPECT_EQ(src_info(SrcInfo{std::nullopt, "run", 12, "App"}), "App.run");
    // A file without a line keeps its brackets but loses the colon.
    EXPECT_EQ(src_info(SrcInfo{"F", "run", std::nullopt, std::nullopt}), "run (F)");
}

// The error is raised from a named function so that the handler's text can name it; the mapping is
// the locals argument, and there are no globals.
void raising_function() { throw StopAndExplore(platform::Mapping{{"test_value", 123}}); }

TEST(SrcInfo, CallerFormNamesTheFunctionAndLine) {
    // The call on the next line is the one whose place src_info's default source_location records,
    // so the expected line is this one plus one.
    const int line = __LINE__ + 1;
    const std::string text = src_info();
    // Inside a gtest TEST, the code runs in the generated TestBody method, and that is the name
    // reported.
    EXPECT_NE(text.find("TestBody ("), std::string::npos) << text;
    EXPECT_NE(text.find("inspect_test.cpp:" + std::to_string(line) + ")"), std::string::npos) << text;
}

TEST(StopAndExplore, GuardCopiesTheVariablesAndAbsorbsTheError) {
    platform::Mapping scope;
    std::ostringstream out;
    handle_stop_and_explore(raising_function, scope, &out);
    EXPECT_EQ(scope.at("test_value"), platform::Value(123));
    EXPECT_EQ(
        out.str().rfind("StopAndExplore was thrown in function core::inspect::{anonymous}::raising_function (", 0), 0u)
        << out.str();
    EXPECT_NE(out.str().find(
                  ".\nYou can now explore local and global variables available at the point of exception raising."),
              std::string::npos);
    // An error other than StopAndExplore leaves the guard unchanged.
    EXPECT_THROW(handle_stop_and_explore([] { throw std::logic_error("other"); }, scope, &out), std::logic_error);
}

TEST(UnhandledReport, NamesTypeMessageCauseAndTheThrowingFunction) {
    std::exception_ptr error;
    try {
        try {
            throw std::runtime_error("boom");
        } catch (...) {
            // throw_with_nested makes the logic_error also carry the runtime_error being handled,
            // and the report shows that error as its cause.
            std::throw_with_nested(std::logic_error("outer"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    const std::string report = unhandled_error_report(error);
    EXPECT_EQ(report.rfind("Unexpected error: std::logic_error: outer\n", 0), 0u) << report;
    EXPECT_NE(report.find("Caused by: std::runtime_error: boom\n"), std::string::npos) << report;
    // Only the outer type is named, not the nested one.
    EXPECT_EQ(error_type_name(error), "std::logic_error");
}

TEST(UnhandledReport, AnErrorMadeInAHandlerNamesTheHandledOneAsContextNotCause) {
    std::exception_ptr error;
    try {
        try {
            throw std::runtime_error("boom");
        } catch (...) {
            // Made inside a catch block, the new error records the error being handled as its
            // context, without throwing.
            error = with_handled_context(std::logic_error("made in the handler"));
        }
    } catch (...) {
        FAIL() << "with_handled_context does not raise";
    }
    EXPECT_THROW(std::rethrow_exception(error), std::logic_error);
    EXPECT_THROW(std::rethrow_exception(error_context(error)), std::runtime_error);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The error is not wrapped as nested, so its context is not a cause in the
        // nested_exception sense.
        EXPECT_EQ(dynamic_cast<const std::nested_exception*>(&e), nullptr) << "the handled error is no cause";
    }
    const std::string report = unhandled_error_report(error);
    EXPECT_EQ(report.rfind("Unexpected error: std::logic_error: made in the handler\n", 0), 0u) << report;
    EXPECT_NE(report.find("Raised while handling: std::runtime_error: boom\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Caused by"), std::string::npos) << report;
    EXPECT_EQ(error_chain_text(error),
              "std::logic_error: made in the handler\nRaised while handling: std::runtime_error: boom");
    // An error made by make_exception_ptr carries no context.
    EXPECT_EQ(error_context(std::make_exception_ptr(std::logic_error("x"))), nullptr);

    // Made outside any handler, the error is the plain type with no context.
    const auto alone = with_handled_context(std::logic_error("alone"));
    EXPECT_EQ(error_context(alone), nullptr);
    EXPECT_EQ(error_type_name(alone), "std::logic_error");
}

}  // namespace
}  // namespace core::inspect
