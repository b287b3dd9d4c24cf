/*
 * Tests the selective and full extraction passes end to end. Each test writes a real archive with
 * the shared test support, extracts it into a temporary destination through ArchiveReader and
 * SafeDiskWriter, and checks both the outcomes reported through the callback and the tree left on
 * disk. Outcomes are reduced to text, empty when written and the reason otherwise, so a run can be
 * compared as a map from name to text. The cases cover names, links and paths outside the
 * destination, manifest mismatches, sparse members, temporary files, concurrent writers, user
 * breaks, damaged archives, permissions, the 7z full pass and archive open errors.
 */
#include "kelomanager/member_extraction.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "Core/FileTools/file_times.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/digest.hpp"
#include "Core/errors.hpp"
#include "Core/interrupt.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "kelomanager/file_info.hpp"
#include "kelomanager/safe_disk_writer.hpp"
#include "support/unprivileged.hpp"

namespace kelomanager {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Member;
using testing::TempDir;
using ::testing::UnorderedElementsAre;

// Hex digest in the manifest's algorithm, so expected values match what the writer computes and
// the text of its digest errors.
std::string xxh64(const std::string& content) {
    const auto digest = core::new_digest(HASH_ALGORITHM);
    digest->update(content);
    return digest->hexdigest();
}

// A member's outcome as the tests compare it: empty when written, else the reason.
std::string text_of(const MemberOutcome& outcome) { return outcome.ok() ? std::string() : outcome.error(); }

// The names wanted, each with the content the manifest lists for it.
using Wanted = std::map<std::string, std::string>;

// Gives only size and digest; every other field of ExpectedContent keeps its default.
std::unordered_map<std::string, ExpectedContent> expected_contents(const Wanted& wanted) {
    std::unordered_map<std::string, ExpectedContent> out;
    for (const auto& [name, content] : wanted) out[name] = {content.size(), xxh64(content)};
    return out;
}

// Runs the map form of extract_members over a .tar.xz and returns each name's outcome text.
// Leftovers is passed through to the writer; only the two-writer test changes it.
std::map<std::string, std::string> extract(const fs::path& archive_path, const fs::path& dest, const Wanted& wanted,
                                           const MemberBeforeRename& before_rename = {},
                                           SafeDiskWriter::Leftovers leftovers = SafeDiskWriter::Leftovers::remove) {
    std::map<std::string, std::string> results;
    ArchiveReader reader = ArchiveReader::open_tar_xz(archive_path);
    // The writer is destroyed on return, before the caller looks at the disk.
    SafeDiskWriter writer(dest, false, leftovers);
    extract_members(reader, writer, expected_contents(wanted), before_rename,
                    [&](const std::string& name, const MemberOutcome& outcome) {
                        // The contract says each wanted name is reported exactly once; a second
                        // report fails the test here.
                        EXPECT_FALSE(results.contains(name)) << "reported twice: " << name;
                        results[name] = text_of(outcome);
                    });
    return results;
}

// Temporary files left anywhere below `root`.
std::vector<std::string> temporary_files(const fs::path& root) {
    std::vector<std::string> found;
    // Matches the suffix anywhere in the name, so temporary files of any form and at any depth are
    // found.
    for (const auto& name : testing::list_tree(root))
        if (name.find(SafeDiskWriter::TEMP_SUFFIX) != std::string::npos) found.push_back(name);
    return found;
}

TEST(ExtractMembers, WritesOnlyTheWantedMembersAndReportsEachOnce) {
    const TempDir tmp;
    // sub/b.txt is in the archive but not wanted; it must not appear in the destination.
    testing::write_archive(tmp / "a.tar.xz", {{"sub", "", Member::Dir},
                                              {"a.txt", "alpha"},
                                              {"sub/b.txt", "beta"},
                                              {"./sub/c.txt", "gamma"},
                                              {"sub/deeper/d.txt", "delta"}});
    const fs::path dest = tmp / "dest";
    const fs::path cwd = fs::current_path();
    // The hook runs once per written member, three here, since nope.txt is never written.
    std::vector<fs::path> seen_cwd;
    const auto results =
        extract(tmp / "a.tar.xz", dest,
                {{"sub/c.txt", "gamma"}, {"a.txt", "alpha"}, {"sub/deeper/d.txt", "delta"}, {"nope.txt", "x"}},
                [&](const std::string&, const fs::path&) { seen_cwd.push_back(fs::current_path()); });
    EXPECT_THAT(seen_cwd, ElementsAre(cwd, cwd, cwd)) << "relative paths mean the same during extraction";

    EXPECT_EQ(results.at("a.txt"), "");
    EXPECT_EQ(results.at("sub/c.txt"), "") << "a leading ./ in the archive is not part of the name";
    EXPECT_EQ(results.at("sub/deeper/d.txt"), "");
    // Named in the wanted set but absent from the archive, so it is reported after the pass ends.
    EXPECT_THAT(results.at("nope.txt"), HasSubstr("Not found in"));
    // The listing is sorted; sub/b.txt is missing from it, showing that unwanted members are
    // skipped.
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("a.txt", "sub/", "sub/c.txt", "sub/deeper/", "sub/deeper/d.txt"));
    EXPECT_EQ(testing::read_text(dest / "sub/deeper/d.txt"), "delta");
}

// The manifest's own entries as the wanted set: sizes and digests checked, times set before the
// name is taken, every entry reported once, in manifest order for those the archive lacks.
TEST(ExtractMembers, EntriesOfAManifestAreWrittenWithTheirTimes) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {"sub/c.txt", "gamma"}});
    // Instants given in UTC microseconds with a one-hour offset; the checks read them back in the
    // same unit, one of them before the epoch.
    const auto at = [](std::int64_t us) { return platform::DateTime::from_unix_microseconds(us, 3600); };
    // Archive order is a.txt, sub/b.txt, sub/c.txt. The found entries are reported in that order,
    // then the two missing ones in manifest order, z before y.
    const FileInfos wanted{{core::filetools::RelPath("sub/b.txt"), {4, xxh64("beta"), at(1500000000123456)}},
                           {core::filetools::RelPath("z/missing.txt"), {1, xxh64("z"), at(0)}},
                           {core::filetools::RelPath("a.txt"), {5, xxh64("alpha"), at(-1000000)}},
                           {core::filetools::RelPath("sub/c.txt"), {5, xxh64("other"), at(0)}},
                           {core::filetools::RelPath("y/missing.txt"), {1, xxh64("y"), at(0)}}};
    const fs::path dest = tmp / "dest";
    std::vector<std::pair<std::string, std::string>> results;
    {
        // Reader and writer live in an inner scope, so they are closed before the disk is
        // examined.
        ArchiveReader reader = ArchiveReader::open_tar_xz(tmp / "a.tar.xz");
        SafeDiskWriter writer(dest, false, SafeDiskWriter::Leftovers::remove);
        extract_members(reader, writer, wanted, [&](const std::string& name, const MemberOutcome& outcome) {
            results.emplace_back(name, text_of(outcome));
        });
    }
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0], (std::pair<std::string, std::string>{"a.txt", ""}));
    EXPECT_EQ(results[1], (std::pair<std::string, std::string>{"sub/b.txt", ""}));
    EXPECT_EQ(results[2].first, "sub/c.txt");
    EXPECT_THAT(results[2].second, HasSubstr("Expected digest"));
    EXPECT_EQ(results[3].first, "z/missing.txt");
    EXPECT_THAT(results[3].second, HasSubstr("Not found in"));
    EXPECT_EQ(results[4].first, "y/missing.txt");
    EXPECT_EQ(core::filetools::get_file_utc_mtime(dest / "sub/b.txt").to_unix_microseconds(), 1500000000123456);
    EXPECT_EQ(core::filetools::get_file_utc_mtime(dest / "a.txt").to_unix_microseconds(), -1000000);
    // A failed member leaves neither a final file nor a temporary one.
    EXPECT_FALSE(fs::exists(dest / "sub/c.txt"));
    EXPECT_TRUE(temporary_files(dest).empty());
}

// Names that the Windows ANSI code page of the test machine can also spell: the tar writer that
// makes the test archive needs them in that form there. Reading and writing them back goes
// through UTF-8 and UTF-16 only. Names of the longest length a file system allows (255) fit,
// whatever the temporary name.
TEST(ExtractMembers, NamesOutsideAsciiAndOfTheLongestLengthAreWrittenAsTheyAreSpelt) {
    const TempDir tmp;
    // Kept at 255 bytes.
    const std::string longest(255, 'n');
    testing::write_archive(
        tmp / "a.tar.xz",
        {{"dïr/fïlé.txt", "one"}, {"Ünïcode/naïve.txt", "two"}, {longest, "three"}, {"sub/" + longest, "four"}});
    const fs::path dest = tmp / "dest";
    const auto results = extract(
        tmp / "a.tar.xz", dest,
        {{"dïr/fïlé.txt", "one"}, {"Ünïcode/naïve.txt", "two"}, {longest, "three"}, {"sub/" + longest, "four"}});
    for (const auto& [name, error] : results) EXPECT_EQ(error, "") << name;
    EXPECT_THAT(testing::list_tree(dest), UnorderedElementsAre(longest, "dïr/", "dïr/fïlé.txt", "sub/",
                                                               "sub/" + longest, "Ünïcode/", "Ünïcode/naïve.txt"));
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
    // Points outside the destination: following it would overwrite victim.txt.
    fs::create_symlink(outside / "victim.txt", dest / "a.txt", no_links);  // a link where a file belongs
    // If the first link fails, the test stops before the directory link is tried.
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here (Windows without the privilege)";
    fs::create_directory_symlink(outside, dest / "sub");  // a link where a directory belongs

    const auto results = extract(tmp / "a.tar.xz", dest, {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    EXPECT_EQ(results.at("a.txt"), "");
    EXPECT_EQ(results.at("sub/b.txt"), "");
    // symlink_status looks at the entry itself, so a link still in place would fail the check even
    // though its target is a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest / "a.txt")));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dest / "sub")));
    EXPECT_EQ(testing::read_text(dest / "a.txt"), "alpha");
    EXPECT_EQ(testing::read_text(dest / "sub/b.txt"), "beta");
    // outside keeps exactly its two files and their contents: nothing was written through either
    // link.
    EXPECT_THAT(testing::list_tree(outside), ElementsAre("b.txt", "victim.txt"));
    EXPECT_EQ(testing::read_text(outside / "victim.txt"), "keep");
    EXPECT_EQ(testing::read_text(outside / "b.txt"), "keep too");
}

TEST(ExtractMembers, RefusesMembersThatAreNotPlainFilesBelowTheDestination) {
    const TempDir tmp;
    // A name of the writer's temporary form, a leading dot before the suffix, which the writer
    // must refuse as a member.
    const std::string temp_like = ".x" + std::string(SafeDiskWriter::TEMP_SUFFIX);
    testing::write_archive(tmp / "a.tar.xz", {{"../evil.txt", "x"},
                                              {"sub/../../evil2.txt", "x"},
                                              {"link", "", Member::Symlink, "../outside"},
                                              {"hard", "", Member::Hardlink, "a.txt"},
                                              {"dir", "", Member::Dir},
                                              {temp_like, "x"},
                                              {".kelomanager.lock", "x"},
                                              {"a.txt", "alpha"}});
    // dest sits inside box, so listing box shows that nothing reached above dest.
    const fs::path dest = tmp / "box/dest";
    const auto results = extract(tmp / "a.tar.xz", dest,
                                 {{"../evil.txt", "x"},
                                  {"sub/../../evil2.txt", "x"},
                                  {"link", ""},
                                  {"hard", ""},
                                  {"dir", ""},
                                  {temp_like, "x"},
                                  {".kelomanager.lock", "x"},
                                  {"a.txt", "alpha"}});
    EXPECT_THAT(results.at("../evil.txt"), HasSubstr("outside the destination"));
    EXPECT_THAT(results.at("sub/../../evil2.txt"), HasSubstr("outside the destination"));
    // Links, hard links and directories are refused by the file writer itself, with no special
    // case in the extraction loop.
    EXPECT_THAT(results.at("link"), HasSubstr("Not a regular file"));
    EXPECT_THAT(results.at("hard"), HasSubstr("Not a regular file"));
    EXPECT_THAT(results.at("dir"), HasSubstr("Not a regular file"));
    EXPECT_THAT(results.at(temp_like), HasSubstr("kept for the manager's own files"));
    EXPECT_THAT(results.at(".kelomanager.lock"), HasSubstr("kept for the manager's own files"));
    EXPECT_EQ(results.at("a.txt"), "");
    // Only a.txt reaches the disk; the refused directory member dir is not created either.
    EXPECT_THAT(testing::list_tree(tmp / "box"), ElementsAre("dest/", "dest/a.txt"));
}

// Each member that cannot be written or does not match the manifest fails alone, with a reason
// that names what was expected and what was found; its old file stays as it was, nothing is
// left under a temporary name, and the members after it are still written.
TEST(ExtractMembers, MemberThatFailsLeavesTheOldFileAndSaysWhy) {
    struct Case {
        const char* why;
        std::string content_in_archive;
        std::string content_in_manifest;
        std::string manifest_digest_of;  // the digest the manifest lists: of this text
        std::string reason;
    };
    // 3 << 20 is 3145728 bytes, the number quoted in the first expected reason.
    const std::string big(3 << 20, 'b');  // several blocks of the archive's data
    const std::vector<Case> cases{
        {"larger than listed", big, "small", "small", "The manifest lists 5 bytes, the archive holds 3145728"},
        {"smaller than listed", "abc", "abcdef", "abcdef", "The manifest lists 6 bytes, the archive holds 3"},
        {"same size, other bytes", "abc", "abd", "abd", "Expected digest " + xxh64("abd") + ", found " + xxh64("abc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const TempDir tmp;
        testing::write_archive(tmp / "a.tar.xz", {{"sub/f.bin", c.content_in_archive}, {"sub/g.txt", "gamma"}});
        const fs::path dest = tmp / "dest";
        // The old content must still be there after the failure.
        testing::write_text(dest / "sub/f.bin", "old");
        ArchiveReader reader = ArchiveReader::open_tar_xz(tmp / "a.tar.xz");
        SafeDiskWriter writer(dest, false, SafeDiskWriter::Leftovers::remove);
        std::map<std::string, std::string> results;
        extract_members(
            reader, writer,
            {{"sub/f.bin", {c.content_in_manifest.size(), xxh64(c.manifest_digest_of)}},
             {"sub/g.txt", {5, xxh64("gamma")}}},
            {}, [&](const std::string& name, const MemberOutcome& outcome) { results[name] = text_of(outcome); });
        EXPECT_EQ(results.at("sub/f.bin"), c.reason);
        EXPECT_EQ(results.at("sub/g.txt"), "");
        EXPECT_EQ(testing::read_text(dest / "sub/f.bin"), "old");
        // Checked for each case, including the one whose member is read over several blocks.
        EXPECT_THAT(temporary_files(dest), ElementsAre());
    }
}

// A tar archive of one sparse member "f" of 1000 bytes with data at 0 and at 200 (100 bytes
// each, "x"), as the archive library writes it: its map lists where the data go.
std::string sparse_member_tar() {
    // A 64 KiB buffer holds this uncompressed pax archive; used receives the number of bytes
    // written.
    std::vector<char> buffer(1 << 16);
    std::size_t used = 0;
    const std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    archive_write_set_format_pax(a.get());
    archive_write_add_filter_none(a.get());
    archive_write_open_memory(a.get(), buffer.data(), buffer.size(), &used);
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(e.get(), "f");
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), 1000);
    // Two data regions, bytes 0 to 100 and 200 to 300; the rest of the 1000 bytes are holes.
    archive_entry_sparse_add_entry(e.get(), 0, 100);
    archive_entry_sparse_add_entry(e.get(), 200, 100);
    archive_write_header(a.get(), e.get());
    // The member's whole content: the writer keeps the bytes of its regions.
    const std::string data =
        std::string(100, 'x') + std::string(100, '\0') + std::string(100, 'x') + std::string(700, '\0');
    archive_write_data(a.get(), data.data(), data.size());
    archive_write_close(a.get());
    // Only the used bytes are returned, not the whole buffer.
    return {buffer.data(), used};
}

// Replaces the first occurrence. If from is absent, the test fails and the text comes back
// unchanged, so a change in the library's output cannot pass unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A sparse member is written whole, its holes as zeros, a hole at its end too; a map whose
// regions overlap or reach beyond the member's size fails the member.
TEST(ExtractMembers, SparseMembersAreWrittenWholeOrRefused) {
    // 1000 bytes; the last 700 zeros are the hole at the end, which the writer must still produce.
    const std::string whole =
        std::string(100, 'x') + std::string(100, '\0') + std::string(100, 'x') + std::string(700, '\0');
    struct Case {
        const char* why;
        std::string tar;
        std::string listed;  ///< the content the manifest lists
        std::string reason;
    } cases[] = {
        {"holes between and at the end", sparse_member_tar(), whole, ""},
        {"regions that overlap", replaced(sparse_member_tar(), "3\n0\n100\n200\n100\n", "3\n0\n100\n050\n100\n"), whole,
         "The archive's data of this member overlap"},
        {"a region beyond the size",
         replaced(sparse_member_tar(), "GNU.sparse.realsize=1000", "GNU.sparse.realsize=0150"), whole.substr(0, 150),
         "The archive holds more than the 150 bytes the manifest lists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const TempDir tmp;
        // The tar is made by hand, so it is compressed here to the .tar.xz form that extract()
        // opens.
        testing::write_text(tmp / "a.tar.xz", testing::xz_compress(c.tar));
        const auto results = extract(tmp / "a.tar.xz", tmp / "dest", {{"f", c.listed}});
        EXPECT_EQ(results.at("f"), c.reason);
        if (c.reason.empty()) {
            // Content is compared only for a member that was written.
            EXPECT_EQ(testing::read_text(tmp / "dest/f"), c.listed);
        }
        EXPECT_THAT(temporary_files(tmp / "dest"), ElementsAre());
    }
}

TEST(ExtractMembers, DirectoryWhereAFileBelongsFailsAndStays) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    const fs::path dest = tmp / "dest";
    // A directory where the file belongs makes the final rename fail.
    fs::create_directories(dest / "a.txt");
    const auto results = extract(tmp / "a.tar.xz", dest, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    EXPECT_THAT(results.at("a.txt"), HasSubstr("Cannot move the temporary file into place: "));
    EXPECT_EQ(results.at("b.txt"), "");
    // b.txt is still written after a.txt fails, and the directory a.txt stays.
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("a.txt/", "b.txt")) << "no temporary file left behind";
}

TEST(ExtractMembers, ReplacedFileAppearsOnlyWhenCompleteAndLeftoversOfKilledRunsGo) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"sub/a.txt", "new content"}});
    const fs::path dest = tmp / "dest";
    testing::write_text(dest / "sub/a.txt", "old");
    const std::string suffix(SafeDiskWriter::TEMP_SUFFIX);
    // Two dotted names with the suffix stand for leftovers of killed runs; with Leftovers::remove
    // both must go.
    testing::write_text(dest / "sub" / (".a.txt" + suffix), "left by a killed run of an earlier version");
    testing::write_text(dest / "sub" / (".0123456789abcdef.7" + suffix), "left by a killed run");
    // Has the suffix but no leading dot, so it must survive the cleanup.
    testing::write_text(dest / "sub" / ("keep" + suffix), "not one of ours: no leading dot");

    std::string seen_final, seen_temp;
    const auto results =
        extract(tmp / "a.tar.xz", dest, {{"sub/a.txt", "new content"}}, [&](const std::string&, const fs::path& temp) {
            // Read inside the hook, before the rename: the final name must still hold the old
            // content.
            seen_final = testing::read_text(dest / "sub/a.txt");
            seen_temp = testing::read_text(temp);
            EXPECT_EQ(temp.parent_path(), dest / "sub") << "beside its final place";
            EXPECT_LE(temp.filename().string().size(), 64u) << "short whatever the name";
        });
    EXPECT_EQ(results.at("sub/a.txt"), "");
    EXPECT_EQ(seen_final, "old") << "the final name keeps the old file until the new one is complete";
    EXPECT_EQ(seen_temp, "new content");
    EXPECT_EQ(testing::read_text(dest / "sub/a.txt"), "new content");
    // Both dotted leftovers are gone; keep with the suffix remains.
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("sub/", "sub/a.txt", "sub/keep" + suffix));
}

// Two writers (as two runs without the destination's lock would be) into one directory:
// neither touches the other's file.
TEST(ExtractMembers, TwoWritersNeverShareATemporaryFile) {
    const TempDir tmp;
    testing::write_archive(tmp / "first.tar.xz", {{"a.txt", "first"}});
    testing::write_archive(tmp / "second.tar.xz", {{"a.txt", "second"}});
    const fs::path dest = tmp / "dest";
    // keep stops each writer from deleting the other's temporary file as a leftover.
    constexpr auto keep = SafeDiskWriter::Leftovers::keep;
    std::map<std::string, std::string> inner;
    const auto outer = extract(
        tmp / "first.tar.xz", dest, {{"a.txt", "first"}},
        [&](const std::string&, const fs::path&) {
            // The inner run starts inside the outer hook, while the outer temporary file is
            // complete but not yet renamed. The inner run renames first, and the outer one renames
            // over it afterwards.
            inner = extract(tmp / "second.tar.xz", dest, {{"a.txt", "second"}}, {}, keep);
        },
        keep);
    EXPECT_EQ(inner.at("a.txt"), "");
    EXPECT_EQ(outer.at("a.txt"), "");
    EXPECT_EQ(testing::read_text(dest / "a.txt"), "first") << "the run that finished last";
    // Although keep was used, no temporary file is left, because each writer renamed its own.
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("a.txt"));
}

// A user break is answered within a member, not only between members; the member's temporary
// file goes and its old file stays.
TEST(ExtractMembers, UserBreakInsideAMemberLeavesNothingBehind) {
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"sub/a.txt", "new"}});
    const fs::path dest = tmp / "dest";
    testing::write_text(dest / "sub/a.txt", "old");
    ArchiveReader reader = ArchiveReader::open_tar_xz(tmp / "a.tar.xz");
    // The entry is fetched directly, so write_file() is called outside extract_members.
    archive_entry* entry = reader.next_entry();
    ASSERT_NE(entry, nullptr);
    SafeDiskWriter writer(dest, false, SafeDiskWriter::Leftovers::remove);
    // Set before the write, so the first check inside write_file() throws.
    core::set_interrupt_requested(true);
    EXPECT_THROW(writer.write_file(reader, entry, "sub/a.txt"), core::UserBreak);
    // Read before the reset: answering the break must have cleared the flag.
    const bool still_pending = core::interrupt_requested();
    // Reset before any expectation is checked, so a failure here cannot leave later tests
    // interrupted.
    core::set_interrupt_requested(false);
    EXPECT_FALSE(still_pending) << "the break is answered once";
    EXPECT_EQ(testing::read_text(dest / "sub/a.txt"), "old");
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("sub/", "sub/a.txt"));
}

TEST(ExtractMembers, DamagedArchiveReportsTheUnreadMembersWithoutThrowing) {
    const TempDir tmp;
    std::vector<Member> members;
    Wanted wanted;
    // Incompressible, so that the cut falls after the first decoded chunks.
    std::mt19937 random(7);
    // 40 members of 64 KiB each, about 2.5 MiB of random bytes.
    std::string content(64 * 1024, '\0');
    for (int i = 0; i < 40; ++i) {
        for (char& c : content) c = static_cast<char>(random());
        members.emplace_back("f" + std::to_string(i), content);
        wanted["f" + std::to_string(i)] = content;
    }
    testing::write_archive(tmp / "a.tar.xz", members);
    const std::string whole = testing::read_text(tmp / "a.tar.xz");
    // The first two thirds are kept: the early members decode, and reading fails before the end.
    testing::write_text(tmp / "cut.tar.xz", whole.substr(0, whole.size() * 2 / 3));

    const auto results = extract(tmp / "cut.tar.xz", tmp / "dest", wanted);
    // All 40 names are reported, those never reached included, and the pass does not throw.
    ASSERT_EQ(results.size(), 40u);
    EXPECT_EQ(results.at("f0"), "");
    // The last member carries the read error's text, not "Not found in".
    EXPECT_THAT(results.at("f39"), HasSubstr("unexpected end of input"));
    EXPECT_THAT(temporary_files(tmp / "dest"), ElementsAre());
}

// Root writes into a read-only directory regardless: as root, the test runs as "nobody".
TEST(ExtractMembers, ReadOnlyDestinationFailsEveryMember) {
    // The macro is expected to drop root privileges, as the comment above this test says.
    KELO_RUN_UNPRIVILEGED();
    const TempDir tmp;
    testing::write_archive(tmp / "a.tar.xz", {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    const fs::path dest = tmp / "dest";
    fs::create_directories(dest);
    // Owner read and execute only, so the directory can be listed and entered but takes no new
    // entries.
    fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_exec);
    // A file written despite the permissions means this system ignores them, so the test is
    // skipped.
    if (std::ofstream(dest / "probe")) GTEST_SKIP() << "a read-only directory takes new files here (Windows)";
    const auto results = extract(tmp / "a.tar.xz", dest, {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    // Built from std::errc, so the expected text matches the platform's own message.
    const std::string denied = std::make_error_code(std::errc::permission_denied).message();
    // A top-level file fails when its temporary file is created in dest.
    EXPECT_EQ(results.at("a.txt"),
              "Cannot create a temporary file in " + core::filetools::path_to_utf8(dest) + ": " + denied);
    // A nested file fails earlier, when its parent directory is created.
    EXPECT_EQ(results.at("sub/b.txt"),
              "Cannot create directory " + core::filetools::path_to_utf8(dest / "sub") + ": " + denied);
}

TEST(ExtractAllMembers, Writes7zFilesAndDirectoriesAndRefusesLinks) {
    const TempDir tmp;
    // The "." member stands for the destination itself and must be skipped without a report.
    testing::write_archive(tmp / "a.7z",
                           {{".", "", Member::Dir},  // the directory the archive was made in: the destination itself
                            {"d", "", Member::Dir},
                            {"d/a.txt", "alpha"},
                            {"link", "", Member::Symlink, "/etc"},
                            {"b.txt", "beta"}},
                           "7z");
    const fs::path dest = tmp / "dest";
    std::map<std::string, std::pair<std::uintmax_t, std::string>> results;
    {
        ArchiveReader reader = ArchiveReader::open_7z(tmp / "a.7z");
        SafeDiskWriter writer(dest, true, SafeDiskWriter::Leftovers::remove);
        extract_all_members(reader, writer,
                            [&](const std::string& name, std::uintmax_t size, const MemberOutcome& outcome) {
                                results[name] = {size, text_of(outcome)};
                            });
    }
    // The full pass reports the bytes written with each file: 5 for "alpha", 4 for "beta".
    EXPECT_EQ(results.at("d/a.txt"), std::make_pair(std::uintmax_t{5}, std::string()));
    EXPECT_EQ(results.at("b.txt"), std::make_pair(std::uintmax_t{4}, std::string()));
    EXPECT_THAT(results.at("link").second, HasSubstr("Only files and directories"));
    // Neither "." nor an empty name is reported.
    EXPECT_FALSE(results.contains(".") || results.contains("")) << "the root is no member of its own";
    EXPECT_THAT(testing::list_tree(dest), ElementsAre("b.txt", "d/", "d/a.txt"));
    // Writing d/a.txt changes d's time, so the times match only if directory times are set again
    // at the end.
    EXPECT_EQ(fs::last_write_time(dest / "d").time_since_epoch(),
              fs::last_write_time(dest / "b.txt").time_since_epoch())
        << "directory times restored after their files were written";
}

TEST(ArchiveReader, MissingOrUnreadableArchiveIsAReadError) {
    const TempDir tmp;
    EXPECT_THROW(ArchiveReader::open_tar_xz(tmp / "missing.tar.xz"), ArchiveReadError);
    EXPECT_THROW(ArchiveReader::open_7z(tmp / "missing.7z"), ArchiveReadError);
    // 5000 bytes that are not a 7z archive: opening it must already fail, before any entry is
    // read.
    testing::write_text(tmp / "junk.7z", std::string(5000, 'j'));
    EXPECT_THROW(ArchiveReader::open_7z(tmp / "junk.7z"), ArchiveReadError);
}

}  // namespace
}  // namespace kelomanager
