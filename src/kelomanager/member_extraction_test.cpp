#include "kelomanager/member_extraction.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "kelomanager/archive_reader.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "kelomanager/safe_disk_writer.hpp"

namespace kelomanager {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Member;
using testing::TempDir;

std::map<std::string, std::string> extract(const fs::path& archive_path, const fs::path& dest,
                                           std::unordered_set<std::string> wanted) {
    std::map<std::string, std::string> results;
    ArchiveReader reader = ArchiveReader::open_tar_xz(archive_path);
    SafeDiskWriter writer(dest, false);
    extract_members(reader, writer, std::move(wanted), {}, [&](const std::string& name, const std::string& error) {
        EXPECT_FALSE(results.contains(name)) << "reported twice: " << name;
        results[name] = error;
    });
    return results;
}

TEST(ExtractMembers, WritesOnlyTheWantedMembersAndReportsEachOnce) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"sub", "", Member::Dir},
                                              {"a.txt", "alpha"},
                                              {"sub/b.txt", "beta"},
                                              {"./sub/c.txt", "gamma"},
                                              {"sub/deeper/d.txt", "delta"}});
    const fs::path dest = tmp / "dest";
    const fs::path cwd = fs::current_path();
    const auto results = extract(tmp / "a.tar.xz", dest, {"sub/c.txt", "a.txt", "sub/deeper/d.txt", "nope.txt"});
    EXPECT_EQ(fs::current_path(), cwd) << "working directory restored";

    EXPECT_EQ(results.at("a.txt"), "");
    EXPECT_EQ(results.at("sub/c.txt"), "") << "a leading ./ in the archive is not part of the name";
    EXPECT_EQ(results.at("sub/deeper/d.txt"), "");
    EXPECT_THAT(results.at("nope.txt"), HasSubstr("Not found in"));
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("a.txt", "sub/", "sub/c.txt", "sub/deeper/", "sub/deeper/d.txt"));
    EXPECT_EQ(testing::read_text(dest / "sub/deeper/d.txt"), "delta");
}

// Names that the Windows ANSI code page of the test machine can also spell: the tar writer that
// makes the test archive needs them in that form there. Reading and writing them back goes
// through UTF-8 and UTF-16 only.
TEST(ExtractMembers, NamesOutsideAsciiAreWrittenAsTheyAreSpelt) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"dïr/fïlé.txt", "one"}, {"Ünïcode/naïve.txt", "two"}});
    const fs::path dest = tmp / "dest";
    const auto results = extract(tmp / "a.tar.xz", dest, {"dïr/fïlé.txt", "Ünïcode/naïve.txt"});
    EXPECT_EQ(results.at("dïr/fïlé.txt"), "");
    EXPECT_EQ(results.at("Ünïcode/naïve.txt"), "");
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("dïr/", "dïr/fïlé.txt", "Ünïcode/", "Ünïcode/naïve.txt"));
}

TEST(ExtractMembers, ReplacesSymbolicLinksInsteadOfFollowingThem) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    const fs::path outside = tmp / "outside";
    testing::write_text(outside / "victim.txt", "keep");
    testing::write_text(outside / "b.txt", "keep too");
    const fs::path dest = tmp / "dest";
    fs::create_directories(dest);
    std::error_code no_links;
    fs::create_symlink(outside / "victim.txt", dest / "a.txt", no_links);  // a link where a file belongs
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here (Windows without the privilege)";
    fs::create_directory_symlink(outside, dest / "sub");  // a link where a directory belongs

    const auto results = extract(tmp / "a.tar.xz", dest, {"a.txt", "sub/b.txt"});
    EXPECT_EQ(results.at("a.txt"), "");
    EXPECT_EQ(results.at("sub/b.txt"), "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest / "a.txt")));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dest / "sub")));
    EXPECT_EQ(testing::read_text(dest / "a.txt"), "alpha");
    EXPECT_EQ(testing::read_text(dest / "sub/b.txt"), "beta");
    EXPECT_THAT(testing::list_tree(outside), ElementsAre("b.txt", "victim.txt"));
    EXPECT_EQ(testing::read_text(outside / "victim.txt"), "keep");
    EXPECT_EQ(testing::read_text(outside / "b.txt"), "keep too");
}

TEST(ExtractMembers, RefusesMembersThatAreNotPlainFilesBelowTheDestination) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"../evil.txt", "x"},
                                              {"sub/../../evil2.txt", "x"},
                                              {"link", "", Member::Symlink, "../outside"},
                                              {"hard", "", Member::Hardlink, "a.txt"},
                                              {"dir", "", Member::Dir},
                                              {"a.txt", "alpha"}});
    const fs::path dest = tmp / "box/dest";
    const auto results =
        extract(tmp / "a.tar.xz", dest, {"../evil.txt", "sub/../../evil2.txt", "link", "hard", "dir", "a.txt"});
    EXPECT_THAT(results.at("../evil.txt"), HasSubstr("outside the destination"));
    EXPECT_THAT(results.at("sub/../../evil2.txt"), HasSubstr("outside the destination"));
    EXPECT_THAT(results.at("link"), HasSubstr("Not a regular file"));
    EXPECT_THAT(results.at("hard"), HasSubstr("Not a regular file"));
    EXPECT_THAT(results.at("dir"), HasSubstr("Not a regular file"));
    EXPECT_EQ(results.at("a.txt"), "");
    EXPECT_THAT(testing::list_tree(tmp / "box"), ElementsAre("dest/", "dest/a.txt"));
}

TEST(ExtractMembers, DirectoryWhereAFileBelongsFailsAndStays) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    const fs::path dest = tmp / "dest";
    fs::create_directories(dest / "a.txt");
    const auto results = extract(tmp / "a.tar.xz", dest, {"a.txt", "b.txt"});
    EXPECT_THAT(results.at("a.txt"), HasSubstr("Cannot move"));
    EXPECT_EQ(results.at("b.txt"), "");
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("a.txt/", "b.txt")) << "no temporary file left behind";
}

TEST(ExtractMembers, ReplacedFileAppearsOnlyWhenComplete) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"sub/a.txt", "new content"}});
    const fs::path dest = tmp / "dest";
    testing::write_text(dest / "sub/a.txt", "old");
    testing::write_text(dest / "sub" / (".a.txt" + std::string(SafeDiskWriter::TEMP_SUFFIX)), "left by a killed run");

    ArchiveReader reader = ArchiveReader::open_tar_xz(tmp / "a.tar.xz");
    SafeDiskWriter writer(dest, false);
    std::string seen_final, seen_temp;
    extract_members(
        reader, writer, {"sub/a.txt"},
        [&](const std::string&, const fs::path& temp) {
            seen_final = testing::read_text(dest / "sub/a.txt");
            seen_temp = testing::read_text(dest / temp);
        },
        [](const std::string&, const std::string& error) { EXPECT_EQ(error, ""); });
    EXPECT_EQ(seen_final, "old") << "the final name keeps the old file until the new one is complete";
    EXPECT_EQ(seen_temp, "new content");
    EXPECT_EQ(testing::read_text(dest / "sub/a.txt"), "new content");
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("sub/", "sub/a.txt"));
}

TEST(ExtractMembers, DamagedArchiveReportsTheUnreadMembersWithoutThrowing) {
    const TempDir tmp;
    std::vector<Member> members;
    std::unordered_set<std::string> wanted;
    // Incompressible, so that the cut falls after the first decoded chunks.
    std::mt19937 random(7);
    std::string content(64 * 1024, '\0');
    for (int i = 0; i < 40; ++i) {
        for (char& c : content) c = static_cast<char>(random());
        members.emplace_back("f" + std::to_string(i), content);
        wanted.insert("f" + std::to_string(i));
    }
    testing::write_archive(tmp / "a.tar.xz", members);
    const std::string whole = testing::read_text(tmp / "a.tar.xz");
    testing::write_text(tmp / "cut.tar.xz", whole.substr(0, whole.size() * 2 / 3));

    const auto results = extract(tmp / "cut.tar.xz", tmp / "dest", wanted);
    ASSERT_EQ(results.size(), 40u);
    EXPECT_EQ(results.at("f0"), "");
    EXPECT_THAT(results.at("f39"), HasSubstr("unexpected end of input"));
    for (const auto& name : testing::list_tree(tmp / "dest"))
        EXPECT_EQ(name.find(SafeDiskWriter::TEMP_SUFFIX), std::string::npos) << name;
}

TEST(ExtractMembers, ReadOnlyDestinationFailsEveryMember) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    const fs::path dest = tmp / "dest";
    fs::create_directories(dest);
    fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_exec);
    if (std::ofstream(dest / "probe")) GTEST_SKIP() << "permissions do not bind this user";
    const auto results = extract(tmp / "a.tar.xz", dest, {"a.txt", "sub/b.txt"});
    EXPECT_NE(results.at("a.txt"), "");
    EXPECT_NE(results.at("sub/b.txt"), "");
}

TEST(ExtractAllMembers, Writes7zFilesAndDirectoriesAndRefusesLinks) {
    const TempDir tmp;
    testing::write_archive(
        tmp / "a.7z",
        {{"d", "", Member::Dir}, {"d/a.txt", "alpha"}, {"link", "", Member::Symlink, "/etc"}, {"b.txt", "beta"}}, "7z");
    const fs::path dest = tmp / "dest";
    std::map<std::string, std::pair<std::uintmax_t, std::string>> results;
    {
        ArchiveReader reader = ArchiveReader::open_7z(tmp / "a.7z");
        SafeDiskWriter writer(dest, true);
        extract_all_members(reader, writer,
                            [&](const std::string& name, std::uintmax_t size, const std::string& error) {
                                results[name] = {size, error};
                            });
    }
    EXPECT_EQ(results.at("d/a.txt"), std::make_pair(std::uintmax_t{5}, std::string()));
    EXPECT_EQ(results.at("b.txt"), std::make_pair(std::uintmax_t{4}, std::string()));
    EXPECT_THAT(results.at("link").second, HasSubstr("Only files and directories"));
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("b.txt", "d/", "d/a.txt"));
    EXPECT_EQ(fs::last_write_time(dest / "d").time_since_epoch(),
              fs::last_write_time(dest / "b.txt").time_since_epoch())
        << "directory times restored after their files were written";
}

TEST(ArchiveReader, MissingOrUnreadableArchiveIsAReadError) {
    const TempDir tmp;
    EXPECT_THROW(ArchiveReader::open_tar_xz(tmp / "missing.tar.xz"), ArchiveReadError);
    EXPECT_THROW(ArchiveReader::open_7z(tmp / "missing.7z"), ArchiveReadError);
    testing::write_text(tmp / "junk.7z", std::string(5000, 'j'));
    EXPECT_THROW(ArchiveReader::open_7z(tmp / "junk.7z"), ArchiveReadError);
}

}  // namespace
}  // namespace kelomanager
