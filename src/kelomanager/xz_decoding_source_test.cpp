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
    testing::write_text(dir / "data", data);
    const std::string d = dir.path().string();
    testing::shell("xz -1 -T1 -c '" + d + "/data' > '" + d + "/one.xz'");
    testing::shell("xz -1 -T2 --block-size=65536 -c '" + d + "/data' > '" + d + "/many.xz'");
    testing::shell("cat '" + d + "/one.xz' '" + d + "/many.xz' > '" + d + "/both.xz'");
    testing::shell("printf '' | xz -c > '" + d + "/empty.xz'");

    struct Case { const char* file; std::string expected; };
    for (const Case& c : {Case{"one.xz", data}, Case{"many.xz", data}, Case{"both.xz", data + data},
                          Case{"empty.xz", ""}}) {
        XzDecodingSource source(dir / c.file);
        EXPECT_EQ(read_all(source), c.expected) << c.file;
        EXPECT_TRUE(source.next().empty()) << "stays at the end: " << c.file;
    }
}

TEST(XzDecodingSource, DamagedInputIsAnErrorNotAShortRead) {
    const TempDir dir;
    const std::string data = sample_data(1 << 20);
    testing::write_text(dir / "data", data);
    const std::string d = dir.path().string();
    testing::shell("xz -1 -T2 --block-size=65536 -c '" + d + "/data' > '" + d + "/good.xz'");
    const std::string good = testing::read_text(dir / "good.xz");

    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    struct Case { const char* why; std::string bytes; };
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
    testing::write_text(dir / "data", sample_data(6 * XzDecodingSource::CHUNK_SIZE));
    const std::string d = dir.path().string();
    testing::shell("xz -1 -T2 --block-size=65536 -c '" + d + "/data' > '" + d + "/many.xz'");
    for (int i = 0; i < 20; ++i) {
        XzDecodingSource source(dir / "many.xz");
        if (i % 2) (void)source.next();
    }
}

}  // namespace
}  // namespace kelomanager
