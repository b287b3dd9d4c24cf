/*
 * Tests XzDecodingSource by compressing generated text with the test-support helpers, writing it
 * to a temporary directory and reading it back chunk by chunk. The cases cover single-block,
 * multi-block, concatenated and empty files; damaged or cut files, which must throw only after
 * handing out a prefix of the original data; and sources destroyed before reaching the end, which
 * must leave no thread or open file behind.
 */
#include "kelomanager/xz_decoding_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "kelomanager/archive_test_support.hpp"
#include "support/process_resources.hpp"

namespace kelomanager {
namespace {

using testing::TempDir;

// Compressible, but not trivially: xz blocks of 64 KiB each hold real work.
std::string sample_data(std::size_t size) {
    std::string data;
    data.reserve(size);
    // A fixed seed makes every run produce the same data, and `x % 7` varies the line endings so
    // the text is not a plain repeat.
    std::uint32_t x = 12345;
    while (data.size() < size) {
        x = x * 1103515245 + 12345;
        data += "line " + std::to_string(x % 1000) + (x % 7 ? " some text\n" : " other text\n");
    }
    // Cuts the last line so the data is exactly `size` bytes long.
    data.resize(size);
    return data;
}

std::string read_all(XzDecodingSource& source) {
    std::string out;
    for (auto chunk = source.next(); !chunk.empty(); chunk = source.next())
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return out;
}

TEST(XzDecodingSource, DecodesSingleBlockMultiBlockAndConcatenatedFiles) {
    const TempDir dir;
    // Three full chunks plus 777 bytes, so the output fills three buffers and leaves the fourth
    // partly filled.
    const std::string data = sample_data(3 * XzDecodingSource::CHUNK_SIZE + 777);
    const std::string one = testing::xz_compress(data);
    const std::string many = testing::xz_compress(data, 65536);
    testing::write_text(dir / "one.xz", one);
    testing::write_text(dir / "many.xz", many);
    // Two streams back to back test that decoding goes on past the first stream's end.
    testing::write_text(dir / "both.xz", one + many);
    testing::write_text(dir / "empty.xz", testing::xz_compress(""));

    struct Case {
        const char* file;
        std::string expected;
    };
    for (const Case& c :
         {Case{"one.xz", data}, Case{"many.xz", data}, Case{"both.xz", data + data}, Case{"empty.xz", ""}}) {
        XzDecodingSource source(dir / c.file);
        EXPECT_EQ(read_all(source), c.expected) << c.file;
        // `finished_` stays set after the end, so further calls keep returning an empty chunk.
        EXPECT_TRUE(source.next().empty()) << "stays at the end: " << c.file;
    }
}

// Damage is an error, never a short read; but every byte decoded before the damage is handed
// out first, so that the members lying wholly before it can still be extracted.
TEST(XzDecodingSource, DamagedInputIsAnErrorAfterEverythingBeforeIt) {
    const TempDir dir;
    const std::string data = sample_data(3 * XzDecodingSource::CHUNK_SIZE + 777);
    const std::string good = testing::xz_compress(data, 65536);

    std::string late_flip = good;
    late_flip[good.size() - 200] = static_cast<char>(late_flip[good.size() - 200] ^ 0x55);
    struct Case {
        const char* why;
        std::string bytes;
        std::size_t at_least;  // bytes handed out before the error
    };
    // `at_least` leaves room for up to two 64 KiB blocks lost around the damage; damage in the
    // stream's footer or index, or after it, still lets all of the data out first.
    for (const Case& c : {Case{"stream footer cut", good.substr(0, good.size() - 12), data.size()},
                          Case{"index and footer cut", good.substr(0, good.size() - 60), data.size()},
                          Case{"garbage after the stream", good + "garbage!", data.size()},
                          Case{"a flipped byte in the last block", late_flip, data.size() - 2 * 65536},
                          Case{"truncated in the middle", good.substr(0, good.size() / 2), data.size() / 2 - 2 * 65536},
                          Case{"not xz at all", std::string(1000, 'x'), 0}}) {
        SCOPED_TRACE(c.why);
        testing::write_text(dir / "bad.xz", c.bytes);
        XzDecodingSource source(dir / "bad.xz");
        std::string out;
        try {
            for (auto chunk = source.next(); !chunk.empty(); chunk = source.next())
                out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error&) {}
        EXPECT_GE(out.size(), c.at_least);
        // A prefix check proves no damaged byte was handed out as data.
        EXPECT_TRUE(data.starts_with(out)) << "what is handed out is the data";
    }
    // A missing file fails in the constructor, before any thread starts.
    EXPECT_THROW(XzDecodingSource(dir / "missing.xz"), std::system_error);
}

// Six chunks of output and four buffers: a source abandoned at once or after one chunk has a
// decoder waiting for a free buffer, which the destructor must wake, join and close.
TEST(XzDecodingSource, StopsCleanlyWhenAbandonedEarly) {
    const TempDir dir;
    const std::string data = sample_data(6 * XzDecodingSource::CHUNK_SIZE);
    testing::write_text(dir / "many.xz", testing::xz_compress(data, 65536));
    const auto before = test_support::process_resources();
    for (int i = 0; i < 20; ++i) {
        XzDecodingSource source(dir / "many.xz");
        // Odd iterations read one chunk first and even ones destroy the source at once, covering a
        // decoder blocked on a full pool with or without a freed buffer.
        if (i % 2) {
            const auto chunk = source.next();
            ASSERT_FALSE(chunk.empty());
            EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()) ==
                        std::string_view(data).substr(0, chunk.size()))
                << "the first chunk is the start of the data";
        }
    }
    // Twenty sources must leave the thread and descriptor counts unchanged.
    EXPECT_EQ(test_support::process_resources(), before) << "every thread joined and the file closed (Linux)";
    std::error_code ec;
    // Removal succeeds only when every handle to the file has been closed.
    EXPECT_TRUE(std::filesystem::remove(dir / "many.xz", ec)) << "no handle keeps the file (Windows): " << ec.message();
}

}  // namespace
}  // namespace kelomanager
