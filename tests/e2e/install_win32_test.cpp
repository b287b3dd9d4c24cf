// Windows only: the programs' application manifest, and a reinstallation over a manager that
// is running.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e_support.hpp"
#include "mapped_file_win32.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using ::testing::HasSubstr;

// The manifest resource the loader reads (ID 1, RT_MANIFEST), or an empty text.
std::string application_manifest(const fs::path& program) {
    // Loaded as a data file and resource image, so none of the program's code runs while its
    // resources are read.
    const HMODULE module =
        ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // A file that cannot be loaded yields an empty text, which then fails every check below.
    if (module == nullptr) return {};
    std::string text;
    if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        // The length comes from SizeofResource rather than a terminator, and assign copies the
        // bytes, so the text outlives FreeLibrary.
        if (const HGLOBAL loaded = ::LoadResource(module, found))
            text.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found));
    }
    ::FreeLibrary(module);
    return text;
}

TEST(InstallWin32, BothProgramsDeclareLongPathsAndTheUtf8CodePage) {
    for (const fs::path& program : {e2e::kelomanager_exe(), e2e::installer_exe(), e2e::plain_installer_exe()}) {
        SCOPED_TRACE(e2e::utf8(program));
        const std::string manifest = application_manifest(program);
        EXPECT_THAT(manifest,
                    HasSubstr("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                              "true</longPathAware>"));
        EXPECT_THAT(manifest, HasSubstr("<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/"
                                        "WindowsSettings\">UTF-8</activeCodePage>"));
        // asInvoker makes each program run with its caller's rights, without asking for elevation.
        EXPECT_THAT(manifest, HasSubstr("level=\"asInvoker\""));
    }
}

using e2e::MappedFile;

TEST(InstallWin32, ReinstallOverARunningManager) {
    e2e::TempDir tmp;
    const fs::path dest = tmp / "dest";
    const std::vector<std::string> args{e2e::utf8(e2e::installer_exe()), e2e::utf8(dest)};
    ASSERT_EQ(e2e::run(e2e::installer_exe(), args).status, 0);
    const fs::path manager = dest / "kelomanager.exe";
    { std::ofstream(manager, std::ios::binary | std::ios::trunc) << "an older manager"; }
    // While this view lives, the old file can only be renamed, not overwritten or deleted, so the
    // installer must move it aside.
    const MappedFile running(manager);
    ASSERT_TRUE(running.mapped());
    const auto r = e2e::run(e2e::installer_exe(), args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The planted text is far shorter than the real manager, so equal sizes show that the new copy
    // took its place.
    EXPECT_EQ(fs::file_size(manager), fs::file_size(e2e::kelomanager_exe()));
    EXPECT_EQ(read_text(dest / "KELO_version.txt"), "1.0 demo");
}

}  // namespace
