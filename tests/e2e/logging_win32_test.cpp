// Logging configurations as Windows users save them.
#include <gtest/gtest.h>

#include "e2e_support.hpp"
#include "manager_copy.hpp"

namespace {

// A configuration saved by a Windows editor in "ANSI" is in the code page of the system locale
// (cp1250 on a Polish system), although the programs' application manifest makes their own code
// page UTF-8: it is read in the system locale's code page. Under wine the locale comes from LC_ALL.
TEST(LoggingWin32, AnAnsiConfigurationIsReadInTheSystemLocalesCodePage) {
    const e2e::TempDir tmp;
    const e2e::Manager manager(tmp.path());
    // "łódź.log" in cp1250: ł 0xB3, ó 0xF3, ź 0x9F.
    e2e::write_text(manager.cwd() / "kelomanager-logging.yaml",
                    "version: 1\n"
                    "root: {level: DEBUG, handlers: [f]}\n"
                    "handlers:\n"
                    "  f: {class: logging.FileHandler, filename: '\xb3\xf3"
                    "d\x9f.log'}\n");
    const auto r = manager.run({"nop"}, {{"LC_ALL", "pl_PL.UTF-8"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::exists(manager.cwd() / e2e::path_from_utf8("\xc5\x82\xc3\xb3"
                                                                            "d\xc5\xba.log")))
        << r.out << r.err;
}

}  // namespace
