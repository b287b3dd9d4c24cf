#include "kelomanager/file_check.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <string>
#include <vector>

#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/file_hash.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "support/temp_dir.hpp"

namespace kelomanager {
namespace {

namespace fs = std::filesystem;
using core::filetools::RelPath;

void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

FileInfo info_of(const std::string& content) {
    const testing::TempDir scratch;
    write(scratch / "f", content);
    return FileInfo{static_cast<std::int64_t>(content.size()), core::filetools::file_hash(scratch / "f"), {}};
}

// Many more entries than there are worker threads, so that every kind of fault lands on
// some worker, and the answer must still come in manifest order. Symbolic links are POSIX ones.
TEST(FilesToBeDecompressed, FindsEveryKindOfBadFileInManifestOrder) {
    const testing::TempDir dest;
    const fs::path root = dest.path();
    FileInfos infos;
    std::vector<std::string> expected_bad;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "d" + std::to_string(i % 3) + "/f" + std::to_string(i);
        const std::string content = "content of " + name;
        infos.insert_or_assign(RelPath(name), info_of(content));
        switch (i % 8) {
            case 0: break;                                                        // missing
            case 1: write(root / name, content + "!"); break;                     // other size
            case 2: write(root / name, std::string(content.size(), 'x')); break;  // same size, other bytes
            case 3:                                                               // link to a good copy
                write(root / "elsewhere" / name, content);
                fs::create_directories((root / name).parent_path());
                fs::create_symlink(root / "elsewhere" / name, root / name);
                break;
            case 4: fs::create_directories(root / name); break;  // a directory
            default: write(root / name, content); continue;      // good
        }
        expected_bad.push_back(name);
    }
    // A good file below a linked directory is bad too: the link is replaced, not trusted.
    write(root / "real/inner", "inner");
    fs::create_directory_symlink(root / "real", root / "linked");
    infos.insert_or_assign(RelPath("linked/inner"), info_of("inner"));
    expected_bad.push_back("linked/inner");

    std::vector<std::string> bad;
    files_to_be_decompressed(infos, root, [&](const FileInfos::Entry& e) { bad.emplace_back(e.path); });
    EXPECT_THAT(bad, ::testing::ElementsAreArray(expected_bad));
    EXPECT_TRUE(files_to_be_decompressed(FileInfos{}, root).empty());
}

// Opening a FIFO or a device can act on it (a FIFO's writer wakes up, a tape rewinds), so the
// check looks at what is there first and opens regular files only. The kernel's own record of
// opens shows whether it did.
TEST(FilesToBeDecompressed, NeverOpensWhatIsNotARegularFile) {
    const ::test_support::TempDir dest;
    const fs::path fifo = dest.path() / "bin/tool.exe";
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    const FileInfos infos{{RelPath("bin/tool.exe"), info_of("tool")}};
    EXPECT_EQ(files_to_be_decompressed(infos, dest.path()).size(), 1u);

    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    const int error = errno;
    ::close(watch);
    EXPECT_EQ(got, -1) << "the FIFO was opened";
    EXPECT_EQ(error, EAGAIN);
}

// The names of the files opened in `dir` since `watch` was set on it.
std::vector<std::string> opened_files(int watch) {
    std::vector<std::string> names;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
        for (char* p = events; p < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len > 0) names.emplace_back(event->name);
            p += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

// The files this run wrote and checked itself are known by their identity in the final check:
// one whose name still shows it is not opened again; any other is read in full.
TEST(FilesToBeDecompressed, FilesKnownByTheirIdentityAreNotReadAgain) {
    const ::test_support::TempDir dest;
    write(dest.path() / "d/a.txt", "alpha");
    write(dest.path() / "d/b.txt", "beta");
    const FileInfos infos{{RelPath("d/a.txt"), info_of("alpha")}, {RelPath("d/b.txt"), info_of("beta")}};
    const core::filetools::DirHandle dir(dest.path() / "d");
    const std::uint64_t a_written = core::filetools::fingerprint(dir.status("a.txt").identity.value());
    const std::vector<std::uint64_t> written{a_written, a_written};  // b's name shows another file

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (dest.path() / "d").c_str(), IN_OPEN), 0);
    EXPECT_TRUE(files_to_be_decompressed(infos, dest.path(), written).empty());
    EXPECT_THAT(opened_files(watch), ::testing::ElementsAre("b.txt"));

    // Another file under the name, of the same size: read, and found different.
    write(dest.path() / "d/new", "alphx");
    fs::rename(dest.path() / "d/new", dest.path() / "d/a.txt");
    EXPECT_EQ(files_to_be_decompressed(infos, dest.path(), written).size(), 1u);
    EXPECT_THAT(opened_files(watch), ::testing::Contains("a.txt"));
    ::close(watch);
}

}  // namespace
}  // namespace kelomanager
