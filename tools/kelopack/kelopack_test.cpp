#include "kelopack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Core/FileTools/file_times.hpp"
#include "Core/FileTools/path_text.hpp"
#include "demo_tree.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "support/required_tool.hpp"

namespace kelopack {
namespace {

namespace fs = std::filesystem;
using kelomanager::testing::TempDir;
using ::testing::HasSubstr;

std::string command_output(const std::string& command) {
    const TempDir tmp;
    const int rc = std::system((command + " > '" + (tmp / "out").string() + "'").c_str());
    EXPECT_EQ(rc, 0) << command;
    return kelomanager::testing::read_text(tmp / "out");
}

// Member names and contents in archive order.
std::vector<std::pair<std::string, std::string>> read_members(kelomanager::ArchiveReader reader) {
    std::vector<std::pair<std::string, std::string>> members;
    while (archive_entry* e = reader.next_entry()) {
        std::string data(static_cast<std::size_t>(archive_entry_size(e)), '\0');
        if (!data.empty()) {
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
    ASSERT_EQ(members.size(), manifest.binaries.size());
    std::vector<kelomanager::FileInfos::Entry> entries(manifest.binaries.begin(), manifest.binaries.end());
    if (!ordered) {
        std::sort(members.begin(), members.end());
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    }
    std::size_t i = 0;
    for (const auto& [path, info] : entries) {
        EXPECT_EQ(members[i].first, path) << "archive order is manifest order";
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
    job.xz.block_size = 128 << 10;
    const auto manifest = make_archive(job);

    EXPECT_EQ(kelomanager::read_manifest_file<kelomanager::ArchiveManifest>(tmp / "out/manifest.json"), manifest);
    EXPECT_EQ(manifest.archive_file.str(), "Ostrel.tar.xz");
    EXPECT_EQ(manifest.archive_type, kelomanager::ArchiveType::Lzma);
    EXPECT_EQ(manifest.app_version.full(), "3.1 b2");
    ASSERT_EQ(manifest.binaries.size(), 60u);
    expect_archive_matches(manifest, tmp / "tree",
                           read_members(kelomanager::ArchiveReader::open_tar_xz(tmp / "out/Ostrel.tar.xz")));

    const auto [first_path, first] = manifest.binaries[0];
    EXPECT_EQ(first.mtime.to_unix_microseconds(),
              core::filetools::get_file_utc_mtime(tmp / "tree" / core::filetools::RelPath(first_path))
                  .to_unix_microseconds());

    // The outside tools that read the archive: xz lists its blocks, tar its first member.
    KELO_REQUIRE_TOOL("xz");
    KELO_REQUIRE_TOOL("tar");
    const std::string robot = command_output("xz -lv --robot '" + (tmp / "out/Ostrel.tar.xz").string() + "'");
    const auto totals = robot.find("totals\t");
    ASSERT_NE(totals, std::string::npos) << robot;
    EXPECT_GE(std::stoi(robot.substr(robot.find('\t', totals + 7) + 1)), 6) << "several blocks: " << robot;
    EXPECT_EQ(command_output("tar -tJf '" + (tmp / "out/Ostrel.tar.xz").string() + "' | head -1"),
              std::string(first_path) + "\n")
        << "a standard tar reads it";
}

// Test binaries run in the plain "C" locale, as a build machine often does.
TEST(Kelopack, NamesOutsideAsciiInTheCLocale) {
    const TempDir tmp;
    kelomanager::testing::write_text(tmp / "tree/plain.txt", "x");
    fs::create_directories(tmp / "tree" / core::filetools::utf8_to_path("dïr"));
    kelomanager::testing::write_text(tmp / "tree" / core::filetools::utf8_to_path("dïr/fïlé.txt"), "accented");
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
    EXPECT_THAT(command_output("7z t '" + (tmp / "tree/pack.7z").string() + "'"), HasSubstr("Everything is Ok"));
}

TEST(Kelopack, InstallerManifestListsEveryOtherFile) {
    const TempDir tmp;
    write_demo_tree(tmp / "src", {12, 50 << 10});
    InstallerJob job;
    job.source_dir = tmp / "src";
    job.parent_app = "Ostrel";
    const auto first = make_installer_manifest(job);
    const auto second = make_installer_manifest(job);
    EXPECT_EQ(first, second) << "its own manifest is not listed";
    EXPECT_EQ(first.binaries.size(), 12u);
    EXPECT_EQ(kelomanager::read_manifest_file<kelomanager::InstallerManifest>(tmp / "src/manifest.json"), first);
}

TEST(Kelopack, DemoTreeIsDeterministic) {
    const TempDir tmp;
    write_demo_tree(tmp / "a", {40, 300 << 10});
    write_demo_tree(tmp / "b", {40, 300 << 10});
    InstallerJob a{tmp / "a"}, b{tmp / "b"};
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
    for (const Case& c :
         {Case{{}, 2}, Case{{"pack"}, 2}, Case{{"archive", tree}, 2},
          Case{{"archive", tree, out, "--format", "zip"}, 2}, Case{{"archive", tree, out, "--app-version", "x"}, 2},
          Case{{"archive", tree, out, "--bogus", "1"}, 2}, Case{{"archive", (tmp / "missing").string(), out}, 1},
          Case{{"archive", tree, out, "--format=7z", "--app-version", "2.5 rc1", "--archive-name", "x.7z"}, 0},
          Case{{"installer", tree, "--parent-app", "P"}, 0}}) {
        EXPECT_EQ(run(c.args), c.status) << ::testing::PrintToString(c.args);
    }
    const auto manifest = kelomanager::read_manifest_file<kelomanager::ArchiveManifest>(tmp / "out/manifest.json");
    EXPECT_EQ(manifest.archive_file.str(), "x.7z");
    EXPECT_EQ(manifest.app_version.full(), "2.5 rc1");
    EXPECT_TRUE(fs::exists(tmp / "out/x.7z"));
}

}  // namespace
}  // namespace kelopack
