#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kelomanager/archive_test_support.hpp"
#include "kelomanager/block_index.hpp"

namespace kelomanager {
namespace {

// A FIFO where the index belongs would make a plain open wait for a writer for good.
TEST(BlockIndexPosix, AFifoIsRefusedAtOnce) {
    const testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "a.tar.xz.idx").c_str(), 0600), 0);
    EXPECT_THROW(read_block_index_file(dir / "a.tar.xz.idx"), BlockIndexError);
}

}  // namespace
}  // namespace kelomanager
