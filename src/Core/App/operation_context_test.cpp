/*
 * Tests that operation_context passes return values through, wraps ordinary errors into a chain of
 * "while ..." contexts, and lets exit requests and user breaks pass untouched.
 */
#include "Core/App/operation_context.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Core/errors.hpp"
#include "support/message_chain.hpp"

namespace core::app {
namespace {

using test_support::message_chain;

TEST(OperationContext, GivesBackWhatTheBodyReturns) {
    EXPECT_EQ(operation_context("adding", [] { return 1 + 2; }), 3);
    int calls = 0;
    // A body that returns void works too and runs exactly once.
    operation_context("counting", [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST(OperationContext, NestedGuardsBuildAChainOutermostFirst) {
    try {
        operation_context("reading configuration file", [] {
            // The inner guard wraps the UserError first, and the outer guard then wraps that
            // wrapper, so message_chain reads outer context, inner context, cause.
            operation_context("decoding with unknown encoding", [] { throw UserError("bad byte"); });
        });
        FAIL() << "nothing thrown";
    } catch (const UserError& e) {
        EXPECT_EQ(message_chain(e), (std::vector<std::string>{"while reading configuration file",
                                                              "while decoding with unknown encoding", "bad byte"}));
    }
}

TEST(OperationContext, OrdinaryErrorsAreWrappedToo) {
    try {
        // A standard library error that is no UserError still comes out as a UserError, with the
        // original error beneath it.
        operation_context("parsing", [] { throw std::invalid_argument("no digits"); });
        FAIL() << "nothing thrown";
    } catch (const UserError& e) {
        EXPECT_EQ(message_chain(e), (std::vector<std::string>{"while parsing", "no digits"}));
    }
}

TEST(OperationContext, ExitRequestsAndUserBreaksPassThrough) {
    // Both keep their own types and come out unwrapped.
    EXPECT_THROW(operation_context("exiting", [] { throw ExitRequest{2}; }), ExitRequest);
    EXPECT_THROW(operation_context("breaking", [] { throw UserBreak{}; }), UserBreak);
}

}  // namespace
}  // namespace core::app
