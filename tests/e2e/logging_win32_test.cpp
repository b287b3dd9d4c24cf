// Logging configurations as Windows users save them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e_support.hpp"
#include "manager_copy.hpp"

namespace {

// A configuration saved by a Windows editor in "ANSI" is in the code page of the system locale
// (cp1250 on a Polish system), although the programs' application manifest makes their own code
// page UTF-8: it is read in the system locale's code page. Under wine a process takes its
// system locale from LC_ALL when it starts, and its children keep it: CTest runs this test in a
// process of its own with a Polish locale (tests/e2e/CMakeLists.txt), and skips it elsewhere.
TEST(LoggingWin32, AnAnsiConfigurationIsReadInTheSystemLocalesCodePage) {
    if (std::getenv("KELO_POLISH_SYSTEM_LOCALE") == nullptr)
        GTEST_SKIP() << "runs as the CTest entry LoggingWin32.PolishSystemLocale, with a Polish system locale";
    const e2e::TempDir tmp;
    const e2e::Manager manager(tmp.path());
    // "łódź" in cp1250: ł 0xB3, ó 0xF3, ź 0x9F; the file's name stays ASCII, which any locale
    // of the machine that runs wine can spell.
    e2e::write_text(manager.cwd() / "kelomanager-logging.yaml",
                    "version: 1\n"
                    "root: {level: DEBUG, handlers: [f]}\n"
                    "handlers:\n"
                    "  f: {class: logging.FileHandler, filename: ansi.log, formatter: x}\n"
                    "formatters:\n"
                    "  x: {format: '\xb3\xf3"
                    "d\x9f %(message)s'}\n");
    const auto r = manager.run({"nop"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(e2e::read_text(manager.cwd() / "ansi.log")
                    .starts_with("\xc5\x82\xc3\xb3"
                                 "d\xc5\xba "))
        << e2e::read_text(manager.cwd() / "ansi.log");
}

}  // namespace
