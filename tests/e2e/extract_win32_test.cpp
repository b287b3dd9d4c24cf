// Windows only: a file of the destination that another process holds open (as a running program
// holds its .exe and .dll files) cannot be overwritten or removed, yet extraction must still bring
// the directory up to date.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "e2e_support.hpp"
#include "mapped_file_win32.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::read_text;

using e2e::MappedFile;

std::string visible(const std::string& out) {
    static const std::regex sgr("\x1b\\[[0-9;]*[A-Za-z]");
    return std::regex_replace(out, sgr, "");
}

TEST(ExtractWin32, FileHeldOpenByAnotherProcessIsStillReplaced) {
    const fs::path tree = fs::path(KELO_BINARY_DIR) / "tools/kelopack/demo-tree";
    e2e::TempDir tmp;
    const fs::path dest = tmp.path() / "dest";
    const auto run = [&] {
        const auto exe = e2e::kelomanager_exe();
        return e2e::run(exe, {e2e::utf8(exe), "extract", e2e::utf8(dest)});
    };
    ASSERT_EQ(run().status, 0);

    // The largest file gets other content and is then held open.
    fs::path held;
    for (const auto& entry : fs::recursive_directory_iterator(dest))
        if (entry.is_regular_file() && (held.empty() || entry.file_size() > fs::file_size(held))) held = entry.path();
    ASSERT_FALSE(held.empty());
    std::ofstream(held, std::ios::binary | std::ios::trunc) << "other content";
    const MappedFile mapping(held);
    ASSERT_TRUE(mapping.mapped());

    const auto second = run();
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_THAT(visible(second.out), ::testing::HasSubstr("Binaries extracted successfully."));
    EXPECT_TRUE(read_text(held) == read_text(tree / fs::relative(held, dest)))
        << "the held file has its packed content";

    const auto third = run();
    ASSERT_EQ(third.status, 0) << third.out << third.err;
    EXPECT_THAT(visible(third.out), ::testing::HasSubstr("Binaries already extracted."));
}

}  // namespace
