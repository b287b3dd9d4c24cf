// kelomanager extract with the member index that kelopack writes beside a tar.xz archive: an
// update decodes only the blocks of its files, and an index that does not fit its archive
// costs time but never changes what is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using e2e::write_text;
using ::testing::Contains;
using ::testing::HasSubstr;

// The members that begin a block, in the index's order.
std::vector<std::string> indexed_members(const fs::path& index) {
    std::vector<std::string> names;
    for (const auto& line : e2e::lines(read_text(index)))
        if (line.starts_with("member ")) names.push_back(line.substr(7));
    return names;
}

class ExtractBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        velkor_ = tmp_.path() / "dist/.kelomanager/_velkor";
        exe_ = tmp_.path() / "dist" / e2e::kelomanager_exe().filename();
        dest_ = tmp_.path() / "dest";
        fs::create_directories(velkor_);
        fs::copy_file(e2e::kelomanager_exe(), exe_);
        pack(velkor_, "1");
        archive_ = velkor_ / "Ostrel.tar.xz";
        index_ = velkor_ / "Ostrel.tar.xz.idx";
        members_ = indexed_members(index_);
        ASSERT_GE(members_.size(), 3u) << "blocks of 1 MiB: the demo tree fills several";
    }

    void pack(const fs::path& out, const std::string& block_mib, const fs::path& tree = e2e::demo_tree()) {
        const auto run = e2e::run(e2e::with_exe_suffix(e2e::kelopack_exe()),
                                  {e2e::utf8(e2e::kelopack_exe()), "archive", e2e::utf8(tree), e2e::utf8(out),
                                   "--block-size", block_mib, "--preset", "1"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }

    e2e::RunResult extract() { return e2e::run(exe_, {e2e::utf8(exe_), "extract", e2e::utf8(dest_)}); }

    void expect_same_as_tree(const std::vector<std::string>& names) {
        for (const auto& name : names)
            EXPECT_TRUE(read_text(dest_ / name) == read_text(e2e::demo_tree() / name)) << name;
    }

    e2e::TempDir tmp_;
    fs::path velkor_, exe_, dest_, archive_, index_;
    std::vector<std::string> members_;
};

// With the first block damaged, a file of the last block is still restored: the first block is
// never decoded. Without the index the whole stream is decoded from its start, and the damage
// stops it before the file.
TEST_F(ExtractBlocks, AnUpdateDecodesOnlyTheBlocksOfItsFiles) {
    const auto full = extract();
    ASSERT_EQ(full.status, 0) << full.out << full.err;
    std::string bytes = read_text(archive_);
    ASSERT_GT(bytes.size(), 100000u);
    bytes[1000] = static_cast<char>(bytes[1000] ^ 0x5a);  // within the first block's data
    write_text(archive_, bytes);

    const std::string wanted = members_.back();
    fs::remove(dest_ / wanted);
    const auto update = extract();
    EXPECT_EQ(update.status, 0) << update.out << update.err;
    EXPECT_THAT(update.out, HasSubstr("1 files ("));
    expect_same_as_tree({wanted});

    fs::rename(index_, velkor_ / "elsewhere.idx");
    fs::remove(dest_ / wanted);
    const auto without_index = extract();
    EXPECT_EQ(without_index.status, 1) << without_index.out << without_index.err;
    EXPECT_THAT(without_index.out, HasSubstr("Failed to decompress: 1 file:"));
    EXPECT_FALSE(fs::exists(dest_ / wanted));
}

// Whatever stands where the index belongs, the files written are the archive's: an index that
// cannot be read, one of another archive, or one whose names lie about the blocks.
TEST_F(ExtractBlocks, AnIndexThatDoesNotFitChangesNothingButTime) {
    ASSERT_EQ(extract().status, 0);
    const std::string good = read_text(index_);
    // Another archive of the same tree, in blocks of another size: another layout, other offsets.
    pack(tmp_.path() / "other", "2");
    const std::string other = read_text(tmp_.path() / "other/Ostrel.tar.xz.idx");
    // The well-formed index of this archive, its digest right, but every block after the first
    // named for a member just after the first one: the files of those blocks are sought in the
    // last block, and not found there.
    std::string lying = good;
    for (std::size_t i = 1; i < members_.size(); ++i) {
        const std::string from = "member " + members_[i] + "\n";
        lying.replace(lying.find(from), from.size(), "member " + members_[0] + "." + std::to_string(i) + "\n");
    }
    ASSERT_NE(lying, good);

    struct Case {
        const char* why;
        std::string index;
    };
    for (const Case& c :
         {Case{"garbage", "garbage\n"}, Case{"cut in half", good.substr(0, good.size() / 2)}, Case{"empty", ""},
          Case{"another archive's", other}, Case{"lying names", lying}, Case{"a directory", ""}}) {
        SCOPED_TRACE(c.why);
        fs::remove_all(index_);
        if (std::string(c.why) == "a directory")
            fs::create_directories(index_ / "inner");
        else
            write_text(index_, c.index);
        std::vector<std::string> changed;
        for (const std::size_t i : {std::size_t{0}, members_.size() / 2, members_.size() - 1}) {
            const std::string name = members_[i];
            std::string content = read_text(dest_ / name);
            ASSERT_FALSE(content.empty()) << name;
            content[0] = static_cast<char>(content[0] ^ 1);
            write_text(dest_ / name, content);
            changed.push_back(name);
        }
        const auto run = extract();
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_THAT(e2e::lines(run.out), Contains(HasSubstr("Binaries extracted successfully.")));
        expect_same_as_tree(changed);
    }
}

}  // namespace
