/*
 * Checks checking_thread_count: eight threads for many files, one per file when there are fewer
 * than eight, and still one for none.
 */
#include "kelomanager/file_check.hpp"

#include <gtest/gtest.h>

namespace kelomanager {
namespace {

TEST(CheckingThreadCount, EightAndNoMoreThanFiles) {
    struct Case {
        std::size_t entries, threads;
    };
    for (const Case& c : {Case{1000, 8}, Case{9, 8}, Case{8, 8}, Case{3, 3}, Case{1, 1}, Case{0, 1}}) {
        EXPECT_EQ(checking_thread_count(c.entries), c.threads) << c.entries << " files";
    }
}

}  // namespace
}  // namespace kelomanager
