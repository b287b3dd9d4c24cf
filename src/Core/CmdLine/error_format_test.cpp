/*
 * Tests the classification and formatting of user-facing errors (cause chains, groups, themed
 * markup, parser reports, user breaks), then the handlers that print user errors and request an
 * exit, and the guards that absorb or rethrow. The helpers build exception pointers with nested
 * causes, with a handled context, or as groups. Expected console text is assembled from red_text
 * spans, so the styling of every fragment is checked exactly and not just the words.
 */
#include <gtest/gtest.h>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/error_format.hpp"
#include "Core/CmdLine/handlers.hpp"
#include "Core/Inspect/error_context.hpp"
#include "Core/errors.hpp"
#include "Platform/Cli/errors.hpp"

namespace core::cmdline {
namespace {

// R and Z are the prefix and suffix around each styled span in the expected output. Each fragment
// is wrapped separately, which is why a group header shows up as two spans ("Failed" and " (1
// errors):").
const std::string R = "\x1b[31;1m";
const std::string Z = "\x1b[0m";
std::string red_text(const std::string& s) { return R + s + Z; }

// Throws `inner`, then throws `outer` with std::throw_with_nested from inside its handler, so
// `inner` becomes the cause of `outer`. The inner try is needed because throw_with_nested only
// captures the exception currently being handled. The outer catch returns the combined exception.
template <class Outer, class Inner>
std::exception_ptr chained(const Outer& outer, const Inner& inner) {
    try {
        try {
            throw inner;
        } catch (...) {
            std::throw_with_nested(outer);
        }
    } catch (...) {
        return std::current_exception();
    }
}

// `made` made while `handled` was being handled, without naming it as its cause.
template <class Made, class Handled>
std::exception_ptr made_while_handling(const Made& made, const Handled& handled) {
    // `handled` is thrown first so that it is the current exception while with_handled_context
    // wraps `made`. The cases below show that such a context, unlike a nested cause, does not
    // change how `made` is classified.
    try {
        throw handled;
    } catch (...) {
        return core::inspect::with_handled_context(made);
    }
}

std::exception_ptr group_of(const std::string& message, std::vector<std::exception_ptr> members) {
    return std::make_exception_ptr(core::UserErrorGroup(message, std::move(members)));
}

// The message holds a [b] tag and a [warn] tag that only the theme resolves. The theme is a
// function-local static, so the reference returned by theme() stays valid after the call.
struct MarkupError : core::UserError, ThemedError {
    MarkupError() : core::UserError("[b]bad[/b] [warn]x[/warn]") {}
    const platform::term::ThemeMap& theme() const override {
        static const platform::term::ThemeMap theme{{"warn", "yellow"}, {"error", "red"}};
        return theme;
    }
};

// A case with no text must not be user-facing. These cases follow the rule of classifying by the
// deepest cause: a UserError wrapping a runtime_error yields nothing, while a runtime_error
// wrapping a UserError shows both. Errors made while another was handled are judged by themselves
// alone.
TEST(ErrorFormat, ChainsOfUserErrors) {
    struct Case {
        const char* why;
        std::exception_ptr error;
        std::optional<std::string> text;
    } cases[] = {
        {"user error from user error: both, outer first", chained(core::UserError("outer"), core::UserError("inner")),
         red_text("outer") + "\n" + red_text("inner")},
        {"ordinary error from user error: shown too", chained(std::runtime_error("outer"), core::UserError("inner")),
         red_text("outer") + "\n" + red_text("inner")},
        {"user error from ordinary error: not user-facing",
         chained(core::UserError("outer"), std::runtime_error("inner")), std::nullopt},
        {"StopApplication inside other errors: its message alone",
         chained(std::runtime_error("outer"), core::StopApplication("stop")), red_text("stop")},
        {"plain error", std::make_exception_ptr(std::logic_error("x")), std::nullopt},
        {"user error made while an ordinary one was handled: it alone decides",
         made_while_handling(core::UserError("bad value"), std::invalid_argument("not a boolean")),
         red_text("bad value")},
        {"ordinary error made while a user error was handled: not user-facing",
         made_while_handling(std::runtime_error("broken handler"), core::UserError("bad value")), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto facing = get_err_msg_log_msg_and_code(c.error);
        // ASSERT stops the case before `*c.text` is read when the two sides disagree, so the
        // optional is never dereferenced while empty.
        ASSERT_EQ(facing.has_value(), c.text.has_value()) << c.why;
        if (!facing) continue;
        EXPECT_EQ(facing->console, *c.text) << c.why;
        // For plain user errors the log text is expected to equal the console text, styling
        // included.
        EXPECT_EQ(facing->log, *c.text) << c.why;
        EXPECT_EQ(facing->code, 1) << c.why;
    }
}

TEST(ErrorFormat, GroupsWithOneAndSeveralMembers) {
    // A group with one member keeps its count header, but the member is neither numbered nor
    // indented.
    const auto one = group_of("Failed", {std::make_exception_ptr(core::UserError("only"))});
    EXPECT_EQ(get_err_msg_log_msg_and_code(one)->console,
              red_text("Failed") + red_text(" (1 errors):") + "\n" + red_text("only"));

    // Trace: the outer group gets "1:" and "2:" at level 0, and their contents sit two blanks in.
    // The inner group's own numbers sit at two blanks and its members at four. The runtime_error
    // members still show their messages because they are inside a group.
    const auto several = group_of("Failed", {chained(core::UserError("a"), core::UserError("a-cause")),
                                             group_of("Inner", {std::make_exception_ptr(std::runtime_error("b1")),
                                                                std::make_exception_ptr(std::runtime_error("b2"))})});
    EXPECT_EQ(get_err_msg_log_msg_and_code(several)->console,
              red_text("Failed") + red_text(" (2 errors):") + "\n" +            //
                  red_text("1:") + "\n" +                                       //
                  "  " + red_text("a") + "\n" +                                 //
                  "  " + red_text("a-cause") + "\n" +                           //
                  red_text("2:") + "\n" +                                       //
                  "  " + red_text("Inner") + red_text(" (2 errors):") + "\n" +  //
                  "  " + red_text("1:") + "\n" +                                //
                  "    " + red_text("b1") + "\n" +                              //
                  "  " + red_text("2:") + "\n" +                                //
                  "    " + red_text("b2"));

    const platform::List expected{"Failed", platform::List{"a", "a-cause"},
                                  platform::List{"Inner", platform::List{"b1"}, platform::List{"b2"}}};
    EXPECT_EQ(platform::Value(nested_error_messages(several)), platform::Value(expected));
    EXPECT_EQ(platform::Value(nested_error_messages(one)), platform::Value(platform::List{"Failed", "only"}));
}

TEST(ErrorFormat, ThemedMessagesAreRenderedAsMarkup) {
    const auto error = std::make_exception_ptr(MarkupError());
    const std::string console = get_err_msg_log_msg_and_code(error)->console;
    // The tags must be gone from the rendered console text while the words remain and escape
    // sequences appear, proving the theme was applied rather than the text being printed raw.
    EXPECT_EQ(console.find("[b]"), std::string::npos) << console;
    EXPECT_NE(console.find("bad"), std::string::npos);
    EXPECT_NE(console.find("\x1b["), std::string::npos);
    // Messages drop markup by default and keep the raw source only when keep_markup is true.
    EXPECT_EQ(platform::Value(nested_error_messages(error)), platform::Value(platform::List{"bad x"}));
    EXPECT_EQ(platform::Value(nested_error_messages(error, true)),
              platform::Value(platform::List{"[b]bad[/b] [warn]x[/warn]"}));
}

TEST(ErrorFormat, ParserErrorsAndUserBreaks) {
    const auto exclusive = std::make_exception_ptr(platform::cli::UsageError("'--a' is mutually exclusive with '--b'"));
    const auto facing = get_err_msg_log_msg_and_code(exclusive);
    // A usage error from the parser gains the "Error: " prefix and exit status 2, unlike the
    // status 1 of user errors.
    EXPECT_EQ(facing->console, red_text("Error: '--a' is mutually exclusive with '--b'"));
    EXPECT_EQ(facing->code, 2);

    // The UserBreak is only the cause here, yet the report is still "User break", because the
    // deepest cause decides. A parser Abort is reported the same way.
    const auto brk = get_err_msg_log_msg_and_code(chained(std::runtime_error("x"), core::UserBreak{}));
    EXPECT_EQ(brk->console, red_text("User break"));
    EXPECT_EQ(brk->code, 1);
    EXPECT_EQ(get_err_msg_log_msg_and_code(std::make_exception_ptr(platform::cli::Abort()))->console,
              red_text("User break"));
}

TEST(Handlers, UserErrorIsWrittenThenExitIsRequestedUnlessDebugging) {
    // The debug context is reset before and after the debug part, so the debug flag set below
    // cannot leak into other tests.
    reset_debug_ctx_for_tests();
    const auto error = std::make_exception_ptr(core::UserError("Test UserError"));
    testing::internal::CaptureStdout();
    try {
        // Without debug, handle_user_error prints the message and then throws ExitRequest with
        // status 1. Returning normally would be a failure.
        handle_user_error(error);
        ADD_FAILURE() << "no exit request";
    } catch (const core::ExitRequest& request) {
        EXPECT_EQ(request.status, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), red_text("Test UserError") + "\n");

    debug_ctx().set_debug(true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(handle_user_error(error));  // goes on: the full report follows
    EXPECT_EQ(testing::internal::GetCapturedStdout(), red_text("Test UserError") + "\n");
    reset_debug_ctx_for_tests();

    testing::internal::CaptureStdout();
    // Errors that are not user-facing, including an ExitRequest itself, are passed over: the
    // handler returns false and prints nothing.
    EXPECT_FALSE(handle_user_error(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_FALSE(handle_user_error(std::make_exception_ptr(core::ExitRequest{2})));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Handlers, GuardsAbsorbOrReraise) {
    int calls = 0;
    // The handler's `++calls > 0` is always true after the increment, so the error is absorbed.
    // The handler returning false below makes the guard rethrow the original exception.
    handling_exceptions([] { throw std::runtime_error("x"); }, [&](const std::exception_ptr&) { return ++calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(
        handling_exceptions([] { throw std::runtime_error("x"); }, [](const std::exception_ptr&) { return false; }),
        std::runtime_error);
    EXPECT_THROW(handling_parser_error([] { throw std::runtime_error("x"); }), std::runtime_error);
    // Even a thrown non-std value (an int) reaches the handler, and the handler's result becomes
    // the call's Value.
    EXPECT_EQ(call_in_exc_handling_context([]() -> platform::Value { throw 1; },
                                           [](const std::exception_ptr&) { return true; }),
              platform::Value(true));
}

}  // namespace
}  // namespace core::cmdline
