/*
 * Tests the release tool end to end. Archives in tar.xz and 7z form are read back with the
 * manager's ArchiveReader and compared member by member with the source tree and the returned
 * manifest, and the tar.xz block layout is checked against the block index written beside it. The
 * outside tools xz, tar, bsdtar and 7z are run on the results, and the installer path and command
 * line are exercised as well. read_members and expect_archive_matches serve every archive test,
 * and write_mixed_tree builds files whose sizes fall below, at and above a chosen block size.
 */
#include "kelopack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "Core/FileTools/file_times.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Core/Pack/pack_test_support.hpp"
#include "Core/Pack/packed_payload.hpp"
#include "demo_tree.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "kelomanager/block_index.hpp"
#include "kelomanager/manifest_file.hpp"
#include "kelomanager/xz_layout.hpp"
#include "support/required_tool.hpp"

namespace kelopack {
namespace {

namespace fs = std::filesystem;
using kelomanager::testing::TempDir;
using ::testing::HasSubstr;

// Runs `command` through the shell with standard output redirected to a file in a temporary
// directory, expects exit status 0, and returns what was written; the path is single-quoted so
// spaces in it survive the shell.
std::string command_output(const std::string& command) {
    const TempDir tmp;
    const int rc = std::system((command + " > '" + (tmp / "out").string() + "'").c_str());
    EXPECT_EQ(rc, 0) << command;
    return kelomanager::testing::read_text(tmp / "out");
}

// Member names and contents in archive order.
std::vector<std::pair<std::string, std::string>> read_members(kelomanager::ArchiveReader reader) {
    std::vector<std::pair<std::string, std::string>> members;
    // The loop ends when next_entry returns null, at the end of the archive.
    while (archive_entry* e = reader.next_entry()) {
        // The buffer is sized from the entry header; empty members skip the read call entirely.
        std::string data(static_cast<std::size_t>(archive_entry_size(e)), '\0');
        if (!data.empty()) {
            // One read call must deliver the whole member, or the comparison later would see
            // trailing zero bytes.
            EXPECT_EQ(archive_read_data(reader.handle(), data.data(), data.size()),
                      static_cast<la_ssize_t>(data.size()));
        }
        members.emplace_back(kelomanager::ArchiveReader::member_name(e), std::move(data));
    }
    return members;
}

// 7z archives keep their empty files apart, so only tar archives follow the manifest's order.
void expect_archive_matches(const kelomanager::ArchiveManifest& manifest, const fs::path& tree,
                            std::vector<std::pair<std::string, std::string>> members, bool ordered = true) {
    // A count mismatch stops here, before members[i] could be indexed past its end.
    ASSERT_EQ(members.size(), manifest.binaries.size());
    // Copied into a vector so the entries can be sorted by path when archive order is not checked.
    std::vector<kelomanager::FileInfos::Entry> entries(manifest.binaries.begin(), manifest.binaries.end());
    // For 7z both sides are sorted by name, so member i and entry i refer to the same file.
    if (!ordered) {
        std::sort(members.begin(), members.end());
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    }
    std::size_t i = 0;
    for (const auto& [path, info] : entries) {
        EXPECT_EQ(members[i].first, path) << "archive order is manifest order";
        // Contents come from the source tree, so a member packed from the wrong file fails even if
        // its name is right.
        EXPECT_EQ(members[i].second, kelomanager::testing::read_text(tree / core::filetools::RelPath(path))) << path;
        EXPECT_EQ(info.size, static_cast<std::int64_t>(members[i].second.size()));
        ++i;
    }
}

TEST(Kelopack, TarXzArchiveIsMultiBlockAndMatchesItsManifest) {
    const TempDir tmp;
    write_demo_tree(tmp / "tree", {60, 1 << 20});
    ArchiveJob job;
    job.source_dir = tmp / "tree";
    job.output_dir = tmp / "out";
    job.app_version = {3, 1, "b2"};
    // A 128 KiB block size makes the tree split into many xz blocks; the xz check below expects at
    // least 6.
    job.xz.block_size = 128 << 10;
    const auto manifest = make_archive(job);

    // The manifest on disk must read back equal to the one returned.
    EXPECT_EQ(kelomanager::read_manifest_file<kelomanager::ArchiveManifest>(tmp / "out/manifest.json"), manifest);
    EXPECT_EQ(manifest.archive_file.str(), "Ostrel.tar.xz");
    EXPECT_EQ(manifest.archive_type, kelomanager::ArchiveType::Lzma);
    // Version {3, 1, "b2"} is written as "3.1 b2".
    EXPECT_EQ(manifest.app_version.full(), "3.1 b2");
    ASSERT_EQ(manifest.binaries.size(), 60u);
    expect_archive_matches(manifest, tmp / "tree",
                           read_members(kelomanager::ArchiveReader::open_tar_xz(tmp / "out/Ostrel.tar.xz")));

    // The first entry's mtime must equal the source file's to the microsecond.
    const auto [first_path, first] = manifest.binaries[0];
    EXPECT_EQ(first.mtime.to_unix_microseconds(),
              core::filetools::get_file_utc_mtime(tmp / "tree" / core::filetools::RelPath(first_path))
                  .to_unix_microseconds());

    // The outside tools that read the archive: xz lists its blocks, tar its first member.
    KELO_REQUIRE_TOOL("xz");
    KELO_REQUIRE_TOOL("tar");
    // In xz's robot listing, totals+7 skips "totals\t"; the next tab ends the stream count, so
    // stoi reads the block count that follows.
    const std::string robot = command_output("xz -lv --robot '" + (tmp / "out/Ostrel.tar.xz").string() + "'");
    const auto totals = robot.find("totals\t");
    ASSERT_NE(totals, std::string::npos) << robot;
    EXPECT_GE(std::stoi(robot.substr(robot.find('\t', totals + 7) + 1)), 6) << "several blocks: " << robot;
    // tar's first listed member must be the manifest's first path, so a standard reader sees the
    // manifest's order.
    EXPECT_EQ(command_output("tar -tJf '" + (tmp / "out/Ostrel.tar.xz").string() + "' | head -1"),
              std::string(first_path) + "\n")
        << "a standard tar reads it";
}

// Test binaries run in the plain "C" locale, as a build machine often does.
TEST(Kelopack, NamesOutsideAsciiInTheCLocale) {
    const TempDir tmp;
    kelomanager::testing::write_text(tmp / "tree/plain.txt", "x");
    // utf8_to_path builds the path from UTF-8 text, so the names do not depend on the "C" locale's
    // narrow encoding.
    fs::create_directories(tmp / "tree" / core::filetools::utf8_to_path("dïr"));
    kelomanager::testing::write_text(tmp / "tree" / core::filetools::utf8_to_path("dïr/fïlé.txt"), "accented");
    // The same tree is packed in both formats into separate directories; the 7z case is compared
    // without order.
    for (const auto format : {ArchiveFormat::TarXz, ArchiveFormat::SevenZip}) {
        ArchiveJob job;
        job.source_dir = tmp / "tree";
        job.output_dir = tmp / (format == ArchiveFormat::TarXz ? "tar" : "7z");
        job.format = format;
        const auto manifest = make_archive(job);
        EXPECT_TRUE(manifest.binaries.contains(core::filetools::RelPath("dïr/fïlé.txt")));
        const fs::path archive = job.output_dir / manifest.archive_file.str();
        expect_archive_matches(
            manifest, tmp / "tree",
            read_members(format == ArchiveFormat::TarXz ? kelomanager::ArchiveReader::open_tar_xz(archive)
                                                        : kelomanager::ArchiveReader::open_7z(archive)),
            format == ArchiveFormat::TarXz);
    }
}

// A tree of small files and files of one block or more, in subdirectories, for the block layout.
void write_mixed_tree(const fs::path& dir, std::uint64_t block) {
    // A fixed seed and uint32 wraparound make every run produce the same bytes.
    std::uint32_t x = 99;
    const auto bytes = [&](std::size_t size) {
        std::string data;
        while (data.size() < size) {
            x = x * 1103515245 + 12345;
            data += std::to_string(x % 977) + (x % 5 ? " call rel32\n" : " mov reg, [rip+disp]\n");
        }
        data.resize(size);
        return data;
    };
    // Sizes include an empty file, a 1-byte file, exactly one block, one just under it, and two
    // and three blocks plus change, mixed with small files.
    const std::size_t sizes[] = {3000,  0,     2 * block + 100, 20000, 40000, block, 7000, block - 700,
                                 15000, 30000, 3 * block,       100,   60000, 9000,  1};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // i = 0 gives "bin/sub/f0", i = 1 gives "lib/f1.so", i = 3 gives "bin/f3.so", and i = 4
        // gives "lib/sub/f4".
        const std::string name = std::string(i % 3 ? "lib/" : "bin/") + (i % 4 ? "" : "sub/") + "f" +
                                 std::to_string(i) + (i % 2 ? ".so" : "");
        kelomanager::testing::write_text(dir / name, bytes(sizes[i]));
    }
}

// Each group of blocks (from a block that names a member up to the next one) decodes alone to
// exactly its members, the one the index names first: together, all members in archive order.
// A member of a block or more has its blocks, of the large block size, to itself; smaller
// members share blocks of at most the block size.
TEST(Kelopack, TarXzBlocksBeginWhereMembersBegin) {
    const TempDir tmp;
    // BLOCK is 64 KiB and LARGE is 128 KiB.
    constexpr std::uint64_t BLOCK = 64 << 10, LARGE = 2 * BLOCK;
    write_mixed_tree(tmp / "tree", BLOCK);
    ArchiveJob job;
    job.source_dir = tmp / "tree";
    job.output_dir = tmp / "out";
    job.xz.block_size = BLOCK;
    job.xz.large_block_size = LARGE;
    const auto manifest = make_archive(job);
    const fs::path archive = tmp / "out/Ostrel.tar.xz";

    // The .idx file beside the archive must describe this exact file, by size and fingerprint, and
    // hold one first-member slot per xz block, the first of them filled.
    const auto index = kelomanager::read_block_index_file(tmp / "out/Ostrel.tar.xz.idx");
    core::filetools::RawFile file(archive);
    const auto layout = kelomanager::read_xz_layout(file, *file.regular_file_size());
    EXPECT_EQ(index.archive_size, fs::file_size(archive));
    EXPECT_EQ(index.archive_digest, kelomanager::xz_fingerprint(file, layout));
    ASSERT_EQ(index.first_members.size(), layout.blocks.size());
    ASSERT_TRUE(index.first_members.front().has_value());

    std::vector<std::pair<std::string, std::string>> all;
    // A group starts at a block whose slot names a member and runs through the following blocks
    // with empty slots; `bytes` sums their uncompressed sizes.
    for (std::size_t begin = 0; begin < layout.blocks.size();) {
        std::size_t end = begin + 1;
        std::uint64_t bytes = layout.blocks[begin].uncompressed_size;
        for (; end < layout.blocks.size() && !index.first_members[end]; ++end)
            bytes += layout.blocks[end].uncompressed_size;
        std::vector<std::size_t> blocks(end - begin);
        std::iota(blocks.begin(), blocks.end(), begin);
        // xz_stream_of_blocks makes a stream of just this group's blocks, so decoding it alone
        // must yield whole members, starting with the one the index names.
        const auto members = read_members(
            kelomanager::ArchiveReader::open_tar_xz(archive, kelomanager::xz_stream_of_blocks(layout, blocks)));
        SCOPED_TRACE("blocks " + std::to_string(begin) + " to " + std::to_string(end));
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(members.front().first, *index.first_members[begin]);
        // A tar member takes a 512-byte header plus its data rounded up to 512; for example, 3000
        // bytes take 512 + 3072 = 3584.
        const auto tar_bytes = [](const std::string& data) { return 512 + (data.size() + 511) / 512 * 512; };
        const bool last = end == layout.blocks.size();  // with the end of the archive, 1024 bytes
        // Worked example: a size of block - 700 = 64836 rounds to 65024, plus the header gives
        // exactly 65536 = BLOCK, so it counts as large and takes one block. A size of 3 * block
        // gives 197120 bytes, which takes two blocks of LARGE.
        if (tar_bytes(members.front().second) >= BLOCK) {
            EXPECT_EQ(members.size(), 1u) << "a large member";
            // The final group gets one extra block, which holds the end of the archive.
            EXPECT_EQ(end - begin, (tar_bytes(members.front().second) + LARGE - 1) / LARGE + (last ? 1 : 0));
        } else {
            for (const auto& [name, data] : members) EXPECT_LT(tar_bytes(data), BLOCK) << name;
            EXPECT_EQ(end - begin, 1u);
            // A group of small members is one block of at most BLOCK bytes, with 1024 more allowed
            // for the end of the archive.
            EXPECT_LE(bytes, last ? BLOCK + 1024 : BLOCK);
        }
        all.insert(all.end(), members.begin(), members.end());
        begin = end;
    }
    // The groups joined in order must give the whole archive in manifest order.
    expect_archive_matches(manifest, tmp / "tree", all);
    EXPECT_GT(layout.blocks.size(), 9u);
}

// Every reader of tar and xz reads the archive as an ordinary one, whatever the filter.
TEST(Kelopack, TarXzIsReadByOtherTools) {
    KELO_REQUIRE_TOOL("tar");
    KELO_REQUIRE_TOOL("bsdtar");
    KELO_REQUIRE_TOOL("xz");
    const TempDir tmp;
    write_mixed_tree(tmp / "tree", 64 << 10);
    const auto expected = kelomanager::testing::list_tree(tmp / "tree");
    // Each filter writes to its own directory, named by the filter's integer value.
    for (const auto filter : {BranchFilter::x86, BranchFilter::arm64, BranchFilter::none}) {
        ArchiveJob job;
        job.source_dir = tmp / "tree";
        job.output_dir = tmp / ("out" + std::to_string(static_cast<int>(filter)));
        job.xz.block_size = 64 << 10;
        job.xz.filter = filter;
        (void)make_archive(job);
        const std::string archive = "'" + (job.output_dir / "Ostrel.tar.xz").string() + "'";
        // GNU tar with xz, bsdtar detecting the format itself, and plain xz piped into tar.
        for (const std::string& command :
             {"tar -xJf " + archive, "bsdtar -xf " + archive, "xz -dc " + archive + " | tar -xf -"}) {
            SCOPED_TRACE(command + ", filter " + std::to_string(static_cast<int>(filter)));
            const TempDir dest;
            kelomanager::testing::shell("cd '" + dest.path().string() + "' && " + command);
            // The extracted listing must match the source, including its directories.
            ASSERT_EQ(kelomanager::testing::list_tree(dest.path()), expected);
            for (const auto& name : expected) {
                // Entries ending in "/" are directories and have no contents to compare.
                if (name.ends_with("/")) continue;
                EXPECT_TRUE(kelomanager::testing::read_text(dest / name) ==
                            kelomanager::testing::read_text(tmp / "tree" / name))
                    << name;
            }
        }
    }
}

TEST(Kelopack, SevenZipArchiveIsReadableByThe7zTool) {
    const TempDir tmp;
    write_demo_tree(tmp / "tree", {25, 200 << 10});
    ArchiveJob job;
    job.source_dir = tmp / "tree";
    job.output_dir = tmp / "tree";  // inside the source: the outputs are not packed into themselves
    job.format = ArchiveFormat::SevenZip;
    job.archive_name = "pack.7z";
    (void)make_archive(job);
    const auto manifest = make_archive(job);
    EXPECT_FALSE(manifest.binaries.contains(core::filetools::RelPath("pack.7z")));
    EXPECT_FALSE(manifest.binaries.contains(core::filetools::RelPath("manifest.json")));
    EXPECT_EQ(manifest.archive_type, kelomanager::ArchiveType::SevenZip);
    expect_archive_matches(manifest, tmp / "tree",
                           read_members(kelomanager::ArchiveReader::open_7z(tmp / "tree/pack.7z")), false);
    KELO_REQUIRE_TOOL("7z");
    // "7z t" tests the archive's integrity and prints "Everything is Ok" on success.
    EXPECT_THAT(command_output("7z t '" + (tmp / "tree/pack.7z").string() + "'"), HasSubstr("Everything is Ok"));
}

TEST(Kelopack, InstallerManifestListsEveryOtherFile) {
    const TempDir tmp;
    write_demo_tree(tmp / "src", {12, 50 << 10});
    InstallerJob job;
    job.source_dir = tmp / "src";
    job.parent_app = "Ostrel";
    // The first run writes manifest.json into the source, so equal results show the second run did
    // not list it.
    const auto first = make_installer_manifest(job);
    const auto second = make_installer_manifest(job);
    EXPECT_EQ(first, second) << "its own manifest is not listed";
    EXPECT_EQ(first.binaries.size(), 12u);
    EXPECT_EQ(kelomanager::read_manifest_file<kelomanager::InstallerManifest>(tmp / "src/manifest.json"), first);
}

// A release engineer's manager directory becomes one installer file that carries it whole,
// its installer manifest included.
TEST(Kelopack, InstallerFromAManagerDirectory) {
    const TempDir tmp;
    // The stub is a runnable program that the packed payload is attached to.
    kelomanager::testing::write_text(tmp / "stub", core::pack::test::program_bytes());
    // The smallest directory check_manager_dir accepts, plus one other file.
    fs::create_directories(tmp / "mgr/.kelomanager/_velkor");
    kelomanager::testing::write_text(tmp / "mgr/kelomanager.exe", "manager");
    kelomanager::testing::write_text(tmp / "mgr/.kelomanager/_velkor/manifest.json", "{}");
    kelomanager::testing::write_text(tmp / "mgr/KELO_update.cmd", "@echo off\r\n");
    InstallerJob job{tmp / "mgr"};
    job.app_version = {3, 1, "b2"};
    job.stub = tmp / "stub";
    job.output = tmp / "out/install-kelomanager.exe";
    fs::create_directories(tmp / "out");
    const auto manifest = make_installer(job);
    // Three files: the executable, the archive manifest and KELO_update.cmd; the installer
    // manifest itself is not counted.
    EXPECT_EQ(manifest.binaries.size(), 3u);

    core::pack::PackedPayload payload(*job.output);
    fs::create_directories(tmp / "unpacked");
    // Unpacking shows where the payload's files land: everything below "_velkor/".
    payload.unpack_into(tmp / "unpacked");
    EXPECT_EQ(kelomanager::read_manifest_file<kelomanager::InstallerManifest>(tmp / "unpacked/_velkor/manifest.json"),
              manifest);
    EXPECT_EQ(kelomanager::testing::read_text(tmp / "unpacked/_velkor/kelomanager.exe"), "manager");
}

TEST(Kelopack, InstallerNeedsAManagerAndAnOutputOutsideIt) {
    const TempDir tmp;
    kelomanager::testing::write_text(tmp / "stub", core::pack::test::program_bytes());
    // Each case holds only one of the two required files, and the message must name the other.
    struct Case {
        const char* file;  ///< the one file the manager directory holds
        const char* message;
    } cases[] = {
        {"kelomanager", "missing: .kelomanager/_velkor/manifest.json"},
        {".kelomanager/_velkor/manifest.json", "missing: kelomanager or kelomanager.exe"},
    };
    for (const auto& c : cases) {
        const TempDir mgr;
        fs::create_directories(mgr / ".kelomanager/_velkor");
        kelomanager::testing::write_text(mgr / c.file, "{}");
        InstallerJob job{mgr.path()};
        job.stub = tmp / "stub";
        job.output = tmp / "install-kelomanager";
        try {
            make_installer(job);
            ADD_FAILURE() << "made an installer of an incomplete manager";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // A failed check leaves no output file.
        EXPECT_FALSE(fs::exists(tmp / "install-kelomanager"));
    }
    fs::create_directories(tmp / "mgr/.kelomanager/_velkor");
    kelomanager::testing::write_text(tmp / "mgr/kelomanager", "manager");
    kelomanager::testing::write_text(tmp / "mgr/.kelomanager/_velkor/manifest.json", "{}");
    InstallerJob inside{tmp / "mgr"};
    inside.stub = tmp / "stub";
    // An output inside SOURCE_DIR is refused, and the check comes before even its directory is
    // created.
    inside.output = tmp / "mgr/sub/install-kelomanager";
    EXPECT_THROW(make_installer(inside), std::runtime_error) << "an output inside SOURCE_DIR would be packed next time";
    EXPECT_FALSE(fs::exists(tmp / "mgr/sub"));
}

TEST(Kelopack, DemoTreeIsDeterministic) {
    const TempDir tmp;
    write_demo_tree(tmp / "a", {40, 300 << 10});
    write_demo_tree(tmp / "b", {40, 300 << 10});
    InstallerJob a{tmp / "a"}, b{tmp / "b"};
    // Two trees written with the same parameters must give equal manifest entries.
    EXPECT_EQ(make_installer_manifest(a).binaries, make_installer_manifest(b).binaries);
}

TEST(Kelopack, CommandLine) {
    const TempDir tmp;
    write_demo_tree(tmp / "tree", {5, 10 << 10});
    const std::string tree = (tmp / "tree").string(), out = (tmp / "out").string();
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 is for usage errors: no command, an unknown one, a missing OUTPUT_DIR, a bad
    // format, version, option, filter or block size, or --stub or --output given alone. Status 1
    // is for a missing source, and 0 for valid runs, including the "--format=7z" form and a block
    // size of 2.
    for (const Case& c :
         {Case{{}, 2}, Case{{"pack"}, 2}, Case{{"archive", tree}, 2},
          Case{{"archive", tree, out, "--format", "zip"}, 2}, Case{{"archive", tree, out, "--app-version", "x"}, 2},
          Case{{"archive", tree, out, "--bogus", "1"}, 2}, Case{{"archive", tree, out, "--filter", "mips"}, 2},
          Case{{"archive", tree, out, "--block-size", "0"}, 2}, Case{{"archive", (tmp / "missing").string(), out}, 1},
          Case{{"archive", tree, out + "-none", "--filter", "none", "--block-size", "2"}, 0},
          Case{{"archive", tree, out, "--format=7z", "--app-version", "2.5 rc1", "--archive-name", "x.7z"}, 0},
          Case{{"installer", tree, "--parent-app", "P"}, 0}, Case{{"installer", tree, "--stub", out}, 2},
          Case{{"installer", tree, "--output", out}, 2}}) {
        EXPECT_EQ(run(c.args), c.status) << ::testing::PrintToString(c.args);
    }
    // The filter "none" run went to out-none, so out holds only the 7z run's manifest.
    const auto manifest = kelomanager::read_manifest_file<kelomanager::ArchiveManifest>(tmp / "out/manifest.json");
    EXPECT_EQ(manifest.archive_file.str(), "x.7z");
    EXPECT_EQ(manifest.app_version.full(), "2.5 rc1");
    EXPECT_TRUE(fs::exists(tmp / "out/x.7z"));
}

}  // namespace
}  // namespace kelopack
