#include "kelomanager/xz_decoding_source.hpp"

#include <gtest/gtest.h>

#include "kelomanager/archive_test_support.hpp"

namespace kelomanager {
namespace {

using testing::TempDir;

// Compressible, but not trivially: xz blocks of 64 KiB each hold real work.
std::string sample_data(std::size_t size) {
    std::string data;
    data.reserve(size);
    std::uint32_t x = 12345;
    while (data.size() < size) {
        x = x * 1103515245 + 12345;
        data += "line " + std::to_string(x % 1000) + (x % 7 ? " some text\n" : " other text\n");
    }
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
    const std::string data = sample_data(3 * XzDecodingSource::CHUNK_SIZE + 777);
    const std::string one = testing::xz_compress(data);
    const std::string many = testing::xz_compress(data, 65536);
    testing::write_text(dir / "one.xz", one);
    testing::write_text(dir / "many.xz", many);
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
        EXPECT_TRUE(source.next().empty()) << "stays at the end: " << c.file;
    }
}

TEST(XzDecodingSource, DamagedInputIsAnErrorNotAShortRead) {
    const TempDir dir;
    const std::string data = sample_data(1 << 20);
    const std::string good = testing::xz_compress(data, 65536);

    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    struct Case {
        const char* why;
        std::string bytes;
    };
    for (const Case& c : {Case{"truncated in the middle", good.substr(0, good.size() / 2)},
                          Case{"truncated before the index", good.substr(0, good.size() - 20)},
                          Case{"a flipped byte", flipped}, Case{"not xz at all", std::string(1000, 'x')}}) {
        testing::write_text(dir / "bad.xz", c.bytes);
        XzDecodingSource source(dir / "bad.xz");
        EXPECT_THROW(read_all(source), std::runtime_error) << c.why;
    }
    EXPECT_THROW(XzDecodingSource(dir / "missing.xz"), std::system_error);
}

TEST(XzDecodingSource, StopsCleanlyWhenAbandonedEarly) {
    const TempDir dir;
    testing::write_text(dir / "many.xz", testing::xz_compress(sample_data(6 * XzDecodingSource::CHUNK_SIZE), 65536));
    for (int i = 0; i < 20; ++i) {
        XzDecodingSource source(dir / "many.xz");
        if (i % 2) (void)source.next();
    }
}

}  // namespace
}  // namespace kelomanager
