/*
 * Tests a dotted-name logger hierarchy, checking level inheritance, propagation to ancestor
 * handlers, logger and handler filters, the fields a record gathers, rendering of nested
 * exceptions, the last-resort handler, the reporting of bad messages, basicConfig, per-thread
 * record data and bare_function_name. Most tests attach a ListHandler, which keeps each emitted
 * record and its formatted text for the assertions. The fixture calls reset_logging before and
 * after each test so that configuration does not carry from one test to the next. Loggers
 * themselves outlive the reset, so one test picks fresh names on each run.
 */
#include "Platform/Logging/logger.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "Platform/Logging/basic_config.hpp"

namespace platform::logging {
namespace {

/// Keeps every record it is given.
class ListHandler : public Handler {
public:
    // Filled in step with texts, so records[i] is the record whose formatted text is texts[i].
    std::vector<LogRecord> records;
    std::vector<std::string> texts;

protected:
    // Formats before storing, so texts holds what the handler's formatter renders, including
    // fields a handler filter set on the record (the filter test relies on this).
    void emit(LogRecord& record) override {
        texts.push_back(format(record));
        records.push_back(record);
    }
};

class LoggerTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps levels, handlers and disable settings from leaking into the
    // next test.
    void SetUp() override { reset_logging(); }
    void TearDown() override { reset_logging(); }
};

// Loggers live as long as the process (get_logger hands out references to them), so this test
// takes names that no earlier run of it in the same process has used.
TEST_F(LoggerTest, TreeHangsNewLoggersBetweenExistingOnes) {
    // The static counter gives "tree1" on the first run and "tree2" on a repeat, so the
    // placeholder checks start from a tree that does not exist yet.
    static int runs = 0;
    const std::string top = "tree" + std::to_string(++runs);
    Logger& abc = get_logger(top + ".b.c");
    EXPECT_EQ(abc.parent(), &root_logger());
    // Creating "treeN.b.c" leaves "treeN.b" as a placeholder only, so the new logger hangs
    // straight from the root.
    EXPECT_FALSE(logger_exists(top + ".b"));  // only a placeholder
    Logger& a = get_logger(top);
    EXPECT_EQ(abc.parent(), &a);
    Logger& ab = get_logger(top + ".b");
    // Creating the missing middle logger re-links the existing child to it.
    EXPECT_EQ(abc.parent(), &ab);
    EXPECT_EQ(ab.parent(), &a);
    EXPECT_EQ(&get_logger(top + ".b.c"), &abc);
    // The empty name and "root" both resolve to the root logger.
    EXPECT_EQ(&get_logger(""), &root_logger());
    EXPECT_EQ(&get_logger("root"), &root_logger());
    EXPECT_EQ(&a.getChild("b"), &ab);
    // A sibling with a common text prefix is not a descendant.
    Logger& sibling = get_logger(top + "x.y");
    EXPECT_EQ(sibling.parent(), &root_logger());
}

TEST_F(LoggerTest, EffectiveLevelComesFromNearestAncestorWithALevel) {
    Logger& a = get_logger("lv");
    Logger& abc = get_logger("lv.b.c");
    // No logger on the "lv" chain has a level yet, so the root's level applies.
    EXPECT_EQ(abc.getEffectiveLevel(), WARNING);  // the root's
    a.setLevel(DEBUG);
    EXPECT_EQ(abc.getEffectiveLevel(), DEBUG);
    EXPECT_TRUE(abc.isEnabledFor(DEBUG));
    abc.setLevel(25);  // a level between the standard ones
    EXPECT_FALSE(abc.isEnabledFor(INFO));
    EXPECT_TRUE(abc.isEnabledFor(25));
    // disable(ERROR) mutes ERROR and everything below it for every logger, whatever its own level,
    // while CRITICAL still passes.
    disable(ERROR);
    EXPECT_FALSE(abc.isEnabledFor(ERROR));
    EXPECT_TRUE(abc.isEnabledFor(CRITICAL));
    // Lifting the global disable does not help a logger that is disabled itself: even CRITICAL is
    // refused.
    disable(NOTSET);
    abc.set_disabled(true);
    EXPECT_FALSE(abc.isEnabledFor(CRITICAL));
}

TEST_F(LoggerTest, RecordsPropagateUntilALoggerStopsThem) {
    auto top = std::make_shared<ListHandler>();
    auto mid = std::make_shared<ListHandler>();
    auto rootish = std::make_shared<ListHandler>();
    root_logger().addHandler(rootish);
    get_logger("prop").addHandler(top);
    get_logger("prop.mid").addHandler(mid);
    Logger& leaf = get_logger("prop.mid.leaf");
    leaf.setLevel(DEBUG);
    // "%s" with an int renders through str, giving "one 1".
    leaf.debug("one %s", 1);
    // One call reaches the handlers of the leaf's ancestors: mid, top and the root.
    EXPECT_EQ(mid->texts, std::vector<std::string>{"one 1"});
    EXPECT_EQ(top->texts.size(), 1U);
    EXPECT_EQ(rootish->texts.size(), 1U);
    // Turning propagation off at mid keeps mid's own handler but stops the walk before top and the
    // root.
    get_logger("prop.mid").set_propagate(false);
    leaf.info("two");
    EXPECT_EQ(mid->texts.size(), 2U);
    EXPECT_EQ(top->texts.size(), 1U);
    // Handler levels filter per handler.
    mid->setLevel(ERROR);
    // WARNING is below mid's handler level of ERROR, so only that handler drops it, and the count
    // stays at two.
    leaf.warning("three");
    EXPECT_EQ(mid->texts.size(), 2U);
}

TEST_F(LoggerTest, FiltersOfLoggerAndHandlerCanRefuseAndAddFields) {
    auto h = std::make_shared<ListHandler>();
    h->setFormatter(std::make_shared<Formatter>("%(tag)s %(message)s"));
    Logger& l = get_logger("filt");
    l.addHandler(h);
    // The logger filter refuses "drop" before any handler sees it.
    l.addFilter(std::make_shared<FunctionFilter>([](LogRecord& r) { return r.msg != "drop"; }));
    // A handler filter may change the record; the "tag" field it sets is what the formatter's
    // "%(tag)s" renders.
    h->addFilter(std::make_shared<FunctionFilter>([](LogRecord& r) {
        r.set_field("tag", "T");
        return true;
    }));
    l.warning("keep");
    l.warning("drop");
    EXPECT_EQ(h->texts, std::vector<std::string>{"T keep"});
    // A named filter passes the logger of that name and its descendants only.
    Filter named("filt.a");
    LogRecord r;
    for (const auto& [name, passes] :
         {std::pair{"filt.a", true}, {"filt.a.b", true}, {"filt.ab", false}, {"filt", false}}) {
        r.name = name;
        EXPECT_EQ(named.filter(r), passes) << name;
    }
}

TEST_F(LoggerTest, RecordCarriesTheCallersLocationAndFields) {
    auto h = std::make_shared<ListHandler>();
    Logger& l = get_logger("loc");
    l.addHandler(h);
    // __LINE__ + 1 is the line of the error call below, which the record must report as its
    // location.
    const int line = __LINE__ + 1;
    // Extra adds the "user" field to the record.
    l.error("at %s", "here", Extra{Mapping{{Value("user"), Value("bob")}}});
    ASSERT_EQ(h->records.size(), 1U);
    const LogRecord& r = h->records[0];
    EXPECT_EQ(r.lineno, line);
    // filename is the base name only, and module is that name without its extension.
    EXPECT_EQ(r.filename, "logger_test.cpp");
    EXPECT_EQ(r.module, "logger_test");
    EXPECT_EQ(r.levelname, "ERROR");
    EXPECT_EQ(r.message, "at here");
    EXPECT_EQ(r.threadName, "MainThread");
    EXPECT_EQ(r.field("user"), Value("bob"));
    // created is in seconds since the epoch; the bound only checks that a real clock value was
    // stored.
    EXPECT_GT(r.created, 1.6e9);
    // An extra field named like a built-in record attribute ("message") is refused with
    // invalid_argument.
    EXPECT_THROW(l.error("x", Extra{Mapping{{Value("message"), Value("no")}}}), std::invalid_argument);
}

TEST_F(LoggerTest, AttachedErrorIsRenderedAfterTheMessage) {
    auto h = std::make_shared<ListHandler>();
    get_logger("exc").addHandler(h);
    try {
        try {
            throw std::invalid_argument("inner");
        } catch (...) {
            // throw_with_nested makes a runtime_error that carries the invalid_argument;
            // exception() renders that chain outer first, each inner one on a "Caused by:" line.
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (...) {
        get_logger("exc").exception("failed");
    }
    ASSERT_EQ(h->texts.size(), 1U);
    EXPECT_EQ(h->texts[0], "failed\nstd::runtime_error: outer\nCaused by: std::invalid_argument: inner");
}

TEST_F(LoggerTest, LastResortWritesWarningsAsBareMessagesToStandardError) {
    std::ostringstream err;
    // The last resort writes to a string stream here, so its output can be compared.
    auto h = std::make_shared<StreamHandler>(err);
    h->setLevel(WARNING);
    set_last_resort(h);
    Logger& l = get_logger("lastresort");
    l.setLevel(DEBUG);
    // The logger lets INFO through, but the last resort's own WARNING level drops it; the warning
    // shows as the bare message with no level or name.
    l.info("quiet");
    l.warning("loud %d", 1);
    EXPECT_EQ(err.str(), "loud 1\n");
    // Once a handler exists anywhere on the way up, the last resort stays silent.
    auto list = std::make_shared<ListHandler>();
    root_logger().addHandler(list);
    l.warning("handled");
    EXPECT_EQ(err.str(), "loud 1\n");
}

TEST_F(LoggerTest, BrokenMessagesAreEachReportedAndDoNotThrow) {
    std::ostringstream out;
    auto h = std::make_shared<StreamHandler>(out);
    get_logger("broken").addHandler(h);
    // Errors raised while formatting are reported on standard error, which is captured here.
    testing::internal::CaptureStderr();
    // "%d" with text fails in the integer conversion, and "%s %s" with one argument fails for lack
    // of arguments; neither reaches the caller or the handler's stream.
    EXPECT_NO_THROW(get_logger("broken").error("%d", "text"));
    EXPECT_NO_THROW(get_logger("broken").error("%s %s", 1));
    const std::string err = testing::internal::GetCapturedStderr();
    // Two different failures: two reports, one line each.
    EXPECT_EQ(err,
              "Logging error: %d format: a real number is required, not str\n"
              "Logging error: not enough arguments for format string\n");
    // The handler still works after the failures, and its stream holds only this message.
    get_logger("broken").error("fine");
    EXPECT_EQ(out.str(), "fine\n");
}

TEST_F(LoggerTest, BasicConfigAddsOneHandlerUnlessForced) {
    std::ostringstream out;
    BasicConfig first;
    first.level = INFO;
    first.stream = &out;
    // The first call sets the root to INFO and adds a handler with the "LEVEL:name:message" format
    // seen below.
    basicConfig(first);
    std::ostringstream other;
    BasicConfig second;
    second.stream = &other;
    second.format = "%(message)s";
    basicConfig(second);  // ignored: the root has a handler
    get_logger("basic").info("hello");
    EXPECT_EQ(out.str(), "INFO:basic:hello\n");
    // force applies the second configuration despite the root's handler, so the warning goes to
    // "other" as the bare message.
    second.force = true;
    basicConfig(second);
    get_logger("basic").warning("again");
    EXPECT_EQ(other.str(), "again\n");
}

TEST_F(LoggerTest, ThreadsGetTheirOwnNamesAndIds) {
    auto h = std::make_shared<ListHandler>();
    get_logger("thr").addHandler(h);
    // The thread is joined before the main thread logs, so records[0] comes from the thread.
    std::thread([] { get_logger("thr").warning("from thread"); }).join();
    get_logger("thr").warning("from main");
    ASSERT_EQ(h->records.size(), 2U);
    EXPECT_NE(h->records[0].thread, h->records[1].thread);
    // rfind with position 0 checks that the name starts with "Thread-".
    EXPECT_EQ(h->records[0].threadName.rfind("Thread-", 0), 0U);
}

// Inputs are function signatures as compilers print them; the return type and parameter list are
// removed even when they contain templates, commas or spaces, and "operator()" keeps its own
// parentheses.
TEST(BareFunctionName, StripsReturnTypeAndParameters) {
    EXPECT_EQ(bare_function_name("void ns::f(int)"), "ns::f");
    EXPECT_EQ(bare_function_name("int main()"), "main");
    EXPECT_EQ(bare_function_name("std::vector<int> g(std::map<int, int>)"), "g");
    EXPECT_EQ(bare_function_name("void ns::X::operator()(int) const"), "ns::X::operator()");
    // Unnamed namespaces are spelt alike whichever compiler wrote the signature.
    EXPECT_EQ(bare_function_name("void a::{anonymous}::f(int)"), "a::{anonymous}::f");
    EXPECT_EQ(bare_function_name("void a::(anonymous namespace)::f(int)"), "a::{anonymous}::f");
    EXPECT_EQ(bare_function_name("virtual void (anonymous namespace)::T_Test::TestBody()"),
              "{anonymous}::T_Test::TestBody");
}

}  // namespace
}  // namespace platform::logging
