/*
 * Tests file_hash and the stream helpers. It covers fixed digests of small files and agreement
 * with xxhsum and sha256sum on random files around the buffer size. It also checks reuse of the
 * single buffer, stopping on a stream with no data, and the exceptions for a missing file, a
 * directory and an unknown algorithm. Two small ByteReader wrappers record or script the reads.
 */
#include "Core/FileTools/file_hash.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Text/byte_view.hpp"
#include "support/required_tool.hpp"
#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

using test_support::TempDir;

using platform::byte_view;

// The first field of a command's output, e.g. the digest printed by xxhsum or sha256sum.
std::string first_field_of(const std::string& command) {
    // pclose runs on every way out, including the throws below.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::array<char, 512> line{};
    if (!fgets(line.data(), line.size(), pipe.get())) throw std::runtime_error("no output from " + command);
    std::string out(line.data());
    // Cuts at the first space or newline; output with neither is returned whole.
    return out.substr(0, out.find_first_of(" \n"));
}

TEST(FileHashTest, KnownVectors) {
    TempDir dir;
    EXPECT_EQ(file_hash(dir.write("empty", "")), "ef46db3751d8e999");
    EXPECT_EQ(file_hash(dir.write("abc", "abc")), "44bc2cf5ad770999");
    // The extra data goes first: "ab" then a file holding "c" is the digest of "abc".
    EXPECT_EQ(file_hash(dir.write("c", "c"), "xxh64", byte_view("ab")), "44bc2cf5ad770999");
    EXPECT_EQ(file_hash(dir.path() / "abc", "sha256"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Algorithm names match regardless of case, and usedforsecurity leaves the result unchanged.
    EXPECT_EQ(file_hash(dir.path() / "abc", "SHA256", {}, true),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(file_hash(dir.path() / "abc", "xxh32"), "32d153ff");
    EXPECT_EQ(file_hash(dir.path() / "abc", "xxh3_64"), "78af5f94892f3950");
    EXPECT_EQ(file_hash(dir.path() / "abc", "xxh128"), "06b05ab6733a618578af5f94892f3950");
}

TEST(FileHashTest, MatchesReferenceToolsAcrossBufferBoundaries) {
    KELO_REQUIRE_TOOL("xxhsum");
    KELO_REQUIRE_TOOL("sha256sum");
    TempDir dir;
    std::mt19937 rng(7);
    // The sizes straddle HASH_BUFFER_SIZE. One byte short is a single partial read. An exact fit
    // needs a second read that returns 0, and one over leaves a 1-byte second read. 3 MiB plus 17
    // is 24 full buffers and a 17-byte tail.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, HASH_BUFFER_SIZE - 1, HASH_BUFFER_SIZE,
                                   HASH_BUFFER_SIZE + 1, std::size_t{3} * 1024 * 1024 + 17}) {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        for (char& c : content) c = static_cast<char>(rng());
        const auto path = dir.write("f" + std::to_string(size), content);
        // In xxhsum, -H1 selects the 64-bit hash (the default here) and -H2 the 128-bit one.
        // stderr is dropped so that warnings do not reach the parsed line.
        EXPECT_EQ(file_hash(path), first_field_of("xxhsum -H1 '" + path.string() + "' 2>/dev/null"));
        EXPECT_EQ(file_hash(path, "sha256"), first_field_of("sha256sum '" + path.string() + "'"));
        EXPECT_EQ(file_hash(path, "xxh128"), first_field_of("xxhsum -H2 '" + path.string() + "' 2>/dev/null"));
    }
}

// Records every read so that the buffer use can be checked.
class CountingReader final : public ByteReader {
public:
    explicit CountingReader(ByteReader& inner) : inner_(inner) {}
    std::optional<std::size_t> readinto(std::span<std::byte> buffer) override {
        buffers_.push_back(buffer.data());
        sizes_.push_back(buffer.size());
        const auto n = inner_.readinto(buffer);
        results_.push_back(n.value_or(9999999));
        return n;
    }
    // These are public so the test can compare each call's buffer address, offered size and result
    // in order.
    std::vector<const std::byte*> buffers_;
    std::vector<std::size_t> sizes_;
    std::vector<std::size_t> results_;

private:
    ByteReader& inner_;
};

TEST(FileHashTest, StreamsThroughOneReusedBuffer) {
    TempDir dir;
    const std::string content(HASH_BUFFER_SIZE, 'x');
    const auto exact = dir.write("exact", content);
    const auto longer = dir.write("longer", content + "y");

    RawFile exact_file(exact);
    CountingReader exact_reader(exact_file);
    auto digest = new_digest("xxh64");
    update_hash_with_stream(*digest, exact_reader);
    // An exact-size file needs a second read returning 0 to find the end.
    EXPECT_EQ(exact_reader.results_, (std::vector<std::size_t>{HASH_BUFFER_SIZE, 0}));
    EXPECT_EQ(digest->hexdigest(), file_hash(exact));

    RawFile longer_file(longer);
    CountingReader longer_reader(longer_file);
    digest = new_digest("xxh64");
    update_hash_with_stream(*digest, longer_reader);
    EXPECT_EQ(longer_reader.results_, (std::vector<std::size_t>{HASH_BUFFER_SIZE, 1, 0}));
    // Every read, the final empty one included, is offered the whole buffer at the same address.
    EXPECT_EQ(longer_reader.sizes_, (std::vector<std::size_t>(3, HASH_BUFFER_SIZE)));
    EXPECT_EQ(longer_reader.buffers_[0], longer_reader.buffers_[1]);
    EXPECT_EQ(longer_reader.buffers_[1], longer_reader.buffers_[2]);
}

// A stream that hands out its chunks and then reports that no data is available.
class ChunkReader final : public ByteReader {
public:
    explicit ChunkReader(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
    std::optional<std::size_t> readinto(std::span<std::byte> buffer) override {
        // Past the last chunk it returns nullopt rather than 0, so the test shows
        // update_hash_with_stream also stops on no data.
        if (next_ == chunks_.size()) return std::nullopt;
        const std::string& chunk = chunks_[next_++];
        std::memcpy(buffer.data(), chunk.data(), chunk.size());
        return chunk.size();
    }

private:
    std::vector<std::string> chunks_;
    std::size_t next_ = 0;
};

TEST(FileHashTest, StopsWhenTheStreamHasNoData) {
    ChunkReader reader({"a", "bc"});
    const auto digest = new_digest("xxh64");
    update_hash_with_stream(*digest, reader);
    // "a" then "bc" gives the same xxh64 digest as the file holding "abc" above.
    EXPECT_EQ(digest->hexdigest(), "44bc2cf5ad770999");
}

TEST(FileHashTest, Failures) {
    TempDir dir;
    EXPECT_THROW(file_hash(dir.path() / "missing"), std::filesystem::filesystem_error);
    try {
        (void)file_hash(dir.path() / "missing");
    } catch (const std::filesystem::filesystem_error& e) {
        EXPECT_EQ(e.path1(), dir.path() / "missing");
        // The open failure carries the path and the system's no-such-file code.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
    // Reading a directory fails on the read, after the open succeeded.
    EXPECT_THROW(file_hash(dir.path()), std::filesystem::filesystem_error);
    // new_digest runs before the file is opened, so the unknown name throws invalid_argument
    // first.
    EXPECT_THROW(file_hash(dir.write("a", "a"), "no-such-digest"), std::invalid_argument);
}

}  // namespace
}  // namespace core::filetools
