/*
 * Tests the block index. It checks member order on hand-picked pairs and round-trips sample_index
 * through to_text, parse_block_index and the file functions. It checks that each malformed text is
 * refused with its line number in the message, that oversized, directory and missing files are
 * refused, and that blocks_of finds the blocks of present and absent names in sample_index.
 */
#include "kelomanager/block_index.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelomanager/archive_test_support.hpp"

namespace kelomanager {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

const std::string HEAD = "kelo-block-index 1\narchive-size 1000\narchive-digest 0123456789abcdef\n";

BlockIndex sample_index() {
    BlockIndex index;
    index.archive_size = 1000;
    index.archive_digest = "0123456789abcdef";
    // Seven blocks; 0, 3, 4 and 6 name members and the others continue. The last name has
    // non-ASCII UTF-8 bytes, which rank above every ASCII byte.
    index.first_members = {"bin/a", std::nullopt, std::nullopt, "bin/b", "lib/x/y.so", std::nullopt, "z\xc3\xa9"};
    return index;
}

TEST(BlockIndex, MemberOrderIsByComponents) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // "a/z" comes before "ab" because '/' ranks below 'b'; "B" comes before "a" because bytes are
    // compared without regard to case; the empty name is a prefix of every other.
    for (const Case& c :
         {Case{"a", "b", true}, Case{"a", "a", false}, Case{"a", "a/b", true}, Case{"a/b", "a-b", true},
          Case{"a-b", "a/b", false}, Case{"ab", "a/z", false}, Case{"a/z", "ab", true}, Case{"B", "a", true},
          Case{"z", "\xc3\xa9", true}, Case{"dir/sub/f", "dir/sub.txt", true}, Case{"", "a", true}}) {
        EXPECT_EQ(member_order_less(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
}

TEST(BlockIndex, TextFormReadsBackAndFileRoundTrip) {
    const TempDir dir;
    const BlockIndex index = sample_index();
    const std::string text = to_text(index);
    EXPECT_EQ(text, HEAD +
                        "blocks 7\nmember bin/a\ncontinued\ncontinued\nmember bin/b\nmember lib/x/y.so\ncontinued\n"
                        "member z\xc3\xa9\n");
    EXPECT_EQ(parse_block_index(text), index);
    write_block_index_file(dir / "a.tar.xz.idx", index);
    EXPECT_EQ(read_block_index_file(dir / "a.tar.xz.idx"), index);
    // The suffix is appended, not substituted for ".xz".
    EXPECT_EQ(block_index_path(dir / "a.tar.xz"), dir / "a.tar.xz.idx");
}

// Every departure from the form is refused with the line it is on; nothing is repaired.
TEST(BlockIndex, EveryMalformedIndexIsRefusedWithItsLine) {
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string one = HEAD + "blocks 1\n";
    for (const Case& c : {
             Case{"", "ends before the header"},
             Case{"kelo-block-index 2\n", "line 1: expected 'kelo-block-index 1'"},
             Case{"kelo-block-index 1", "line 1: the last line has no line end"},
             Case{"kelo-block-index 1\r\narchive-size 1\n", "line 1: expected"},
             Case{"kelo-block-index 1\narchive-size 01\n", "line 2: not a whole number: '01'"},
             Case{"kelo-block-index 1\narchive-size -1\n", "line 2: not a whole number"},
             Case{"kelo-block-index 1\narchive-size 99999999999999999999\n", "line 2: not a whole number"},
             Case{"kelo-block-index 1\narchive-size 9223372036854775808\n", "line 2: not a whole number"},
             Case{"kelo-block-index 1\narchive-size  1\n", "line 2: not a whole number"},
             Case{"kelo-block-index 1\narchive-size\n", "line 2: expected 'archive-size ...'"},
             Case{"kelo-block-index 1\nblocks 1\n", "line 2: expected 'archive-size ...'"},
             Case{"kelo-block-index 1\narchive-size 1\narchive-digest 0123456789ABCDEF\n", "line 3: the digest"},
             Case{"kelo-block-index 1\narchive-size 1\narchive-digest 0123\n", "line 3: the digest"},
             Case{HEAD + "blocks 0\n", "line 4: the number of blocks"},
             Case{HEAD + "blocks 1048577\n", "line 4: the number of blocks"},
             Case{one, "ends before block 1 of 1"},
             Case{one + "continued\n", "line 5: the first block continues no member"},
             Case{one + "member \n", "line 5: an empty member name"},
             Case{one + "member a\tb\n", "line 5: a control character"},
             Case{one + "member a\rb\n", "line 5: a control character"},
             Case{one + "member a\x7f\n", "line 5: a control character"},
             Case{one + "member \xff\n", "line 5: a member name that is not UTF-8"},
             Case{one + "member " + std::string(MAX_INDEXED_NAME + 1, 'a') + "\n", "line 5: a member name longer"},
             Case{one + "file a\n", "line 5: expected 'member NAME' or 'continued'"},
             Case{one + "member a\nmember b\n", "line 6: more lines than the blocks announced"},
             Case{one + "member a\n\n", "line 6: more lines"},
             Case{HEAD + "blocks 2\nmember b\nmember a\n", "line 6: 'a' does not come after 'b'"},
             Case{HEAD + "blocks 2\nmember a\nmember a\n", "line 6: 'a' does not come after 'a'"},
             Case{HEAD + "blocks 2\nmember a-b\nmember a/b\n", "line 6: 'a/b' does not come after 'a-b'"},
             Case{HEAD + "blocks 2\nmember a\ncontinued", "line 6: the last line has no line end"},
         }) {
        // Each case must throw BlockIndexError; any other exception escapes and fails the test.
        try {
            (void)parse_block_index(c.text);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(c.text);
        } catch (const BlockIndexError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << ::testing::PrintToString(c.text);
        }
    }
    // The reverse of the refused "a-b", "a/b" pair is in member order and is taken.
    EXPECT_NO_THROW((void)parse_block_index(HEAD + "blocks 2\nmember a/b\nmember a-b\n"));

    BlockIndex unordered = sample_index();
    // After the swap, block 0 names "bin/b" and block 3 names "bin/a", which breaks the order.
    std::swap(unordered.first_members[0], unordered.first_members[3]);
    EXPECT_THROW((void)to_text(unordered), BlockIndexError) << "what no reader takes is never written";
}

TEST(BlockIndex, FilesThatAreNoIndex) {
    const TempDir dir;
    // One byte over the limit is enough to be refused before any parsing.
    testing::write_text(dir / "big.idx", std::string(MAX_BLOCK_INDEX_FILE_SIZE + 1, 'x'));
    EXPECT_THROW(read_block_index_file(dir / "big.idx"), BlockIndexError);
    std::filesystem::create_directory(dir / "dir.idx");
    // For a directory only a refusal is required, by whatever exception opening or the size check
    // gives.
    EXPECT_THROW(read_block_index_file(dir / "dir.idx"), std::exception);
    EXPECT_THROW(read_block_index_file(dir / "missing.idx"), std::filesystem::filesystem_error);
}

// A member lies in the blocks from the last one that names a member at or before it up to the
// next one that names a member.
TEST(BlockIndex, LookupFindsTheBlocksOfAMember) {
    const BlockIndex index = sample_index();
    const BlockLookup lookup(index);
    using Blocks = std::optional<std::pair<std::size_t, std::size_t>>;
    struct Case {
        const char* name;
        Blocks blocks;
    };
    // "bin-x" falls in [3, 4) because '-' ranks above '/' and so comes after "bin/b". "\xc3\xbf"
    // comes after the last name because 0xc3 ranks above 'z'. "bin", "a" and "" all come before
    // "bin/a", so they give nothing.
    for (const Case& c :
         {Case{"bin/a", Blocks({0, 3})}, Case{"bin/a2", Blocks({0, 3})}, Case{"bin/b", Blocks({3, 4})},
          Case{"bin/b/c", Blocks({3, 4})}, Case{"bin-x", Blocks({3, 4})}, Case{"lib/x/y.so", Blocks({4, 6})},
          Case{"lib/z", Blocks({4, 6})}, Case{"z\xc3\xa9", Blocks({6, 7})}, Case{"\xc3\xbf", Blocks({6, 7})},
          Case{"bin", std::nullopt}, Case{"a", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(lookup.blocks_of(c.name), c.blocks) << c.name;
    }
}

}  // namespace
}  // namespace kelomanager
