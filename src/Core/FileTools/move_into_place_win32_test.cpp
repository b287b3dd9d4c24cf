#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Core/FileTools/move_into_place.hpp"
#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

// A move would carry the access rights of the directory the file came from: the caller copies.
TEST(MoveIntoPlaceWin32Test, NeverMoves) {
    test_support::TempDir dir;
    const auto from = dir.write("unpacked/f.txt", "new");
    const auto target = dir.write("dest/f.txt", "old");
    std::error_code ec;
    move_into_place(from, target, ec);
    EXPECT_TRUE(ec);
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old");
    EXPECT_TRUE(std::filesystem::exists(from));
}

}  // namespace
}  // namespace core::filetools
