#include "kelomanager/seven_zip_extractor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "Core/errors.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "kelomanager/safe_disk_writer.hpp"

namespace kelomanager {
namespace {

namespace fs = std::filesystem;
using testing::Member;
using testing::TempDir;

// A damaged 7z archive fails with a list of the members it did not give intact, never with the
// archive's own name: the file behind a checksum that does not match (data stored as they
// are), or every member after damage to compressed data. Each listed file is absent, each
// other one is whole.
TEST(Extract7z, DamagedArchiveListsTheMembersNotWritten) {
    std::vector<Member> members;
    FileInfos expected;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "d/f" + std::to_string(i) + ".txt";
        std::string content;
        for (int line = 0; line < 2000; ++line) content += name + " line " + std::to_string(line * (i + 3)) + "\n";
        members.emplace_back(name, content);
        expected.insert_or_assign(core::filetools::RelPath(name), FileInfo{});
    }
    for (const char* format : {"7z-stored", "7z"}) {
        SCOPED_TRACE(format);
        const TempDir tmp;
        testing::write_archive(tmp / "a.7z", members, format);
        std::string bytes = testing::read_text(tmp / "a.7z");
        const std::size_t at = std::string(format) == "7z" ? bytes.size() / 3 : bytes.find("d/f5.txt line 600");
        ASSERT_NE(at, std::string::npos);
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        testing::write_text(tmp / "a.7z", bytes);

        const fs::path dest = tmp / "dest";
        std::string listed;
        try {
            extract_7z(tmp / "a.7z", dest, UpdateProgressCallback({}), expected);
            ADD_FAILURE() << "damage passed unnoticed";
        } catch (const core::UserError& e) {
            listed = e.what();
        }
        EXPECT_THAT(listed, ::testing::StartsWith("Failed to decompress: "));
        EXPECT_EQ(listed.find("a.7z"), std::string::npos) << listed;
        for (const auto& m : members) {
            const bool whole = fs::exists(dest / m.name) && testing::read_text(dest / m.name) == m.content;
            EXPECT_NE(whole, listed.find("    " + m.name) != std::string::npos) << m.name << "\n" << listed;
        }
        for (const auto& name : testing::list_tree(dest))
            EXPECT_EQ(name.find(SafeDiskWriter::TEMP_SUFFIX), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace kelomanager
