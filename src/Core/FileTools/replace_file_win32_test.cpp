/*
 * Checks the Windows path where a plain replacing move is refused because another handle holds the
 * target open. The new file must still end up under the target name, and no source may be left.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Core/FileTools/replace_file.hpp"
#include "support/temp_dir.hpp"

// Windows only: there a file that another handle holds open cannot simply be replaced.
namespace core::filetools {
namespace {

using test_support::TempDir;

TEST(ReplaceFileWin32Test, ReplacesAFileThatIsHeldOpen) {
    TempDir dir;
    const auto target = dir.write("prog.exe", "old");
    const auto source = dir.write(".prog.exe.tmp", "new");
    // Sharing delete access is what lets replace_file rename the held file aside; without it that
    // rename would be refused too, and the call would fail.
    const HANDLE held = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::error_code ec;
    // The handle is closed only after the call, so the target is held open for the whole move.
    replace_file(source, target, ec);
    ::CloseHandle(held);
    ASSERT_FALSE(ec) << ec.message();
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "new");
    EXPECT_FALSE(std::filesystem::exists(source));
}

}  // namespace
}  // namespace core::filetools
