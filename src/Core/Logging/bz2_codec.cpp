/*
 * Wraps libbz2 for log files in three ways: one-shot compression of a text into a single stream,
 * streaming decompression of any number of concatenated streams into a sink, and a merger that
 * chains a decompressor into a compressor to rewrite many small streams as few large ones. Each
 * stream object draws its memory from a Bz2WorkAreas it owns, so blocks freed at the end of one
 * stream are reused by the next. The file helpers read their input in pieces and feed it through
 * the same classes.
 */
#include "Core/Logging/bz2_codec.hpp"
#include "Platform/Os/path_text.hpp"

#include <bzlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace core::logging {
namespace fs = std::filesystem;
namespace {

// libbz2 counts in unsigned int: larger inputs go in pieces.
constexpr std::size_t MAX_PIECE = std::size_t{1} << 20;
// This is the size of the stack buffer that each decompress or compress step writes into before
// its bytes go to the sink.
constexpr std::size_t OUT_BUFFER = std::size_t{1} << 16;

std::runtime_error bz2_error(const char* what, int rc) {
    // The message carries libbz2's return code as a decimal number in brackets after the
    // description.
    return std::runtime_error(std::string("bzip2: ") + what + " (" + std::to_string(rc) + ")");
}

// A stream that takes its memory from `areas`.
bz_stream stream_on(Bz2WorkAreas& areas) {
    // The stream is value-initialised, so every field libbz2 reads before Init is zero or null.
    bz_stream s{};
    s.bzalloc = &Bz2WorkAreas::allocate;
    s.bzfree = &Bz2WorkAreas::release;
    s.opaque = &areas;
    return s;
}

}  // namespace

struct Bz2Decompressor::Stream {
    bz_stream s{};
};

struct Bz2StreamMerger::Stream {
    bz_stream s{};
};

void* Bz2WorkAreas::allocate(void* opaque, int items, int size) {
    // Only a free block of exactly the requested size is reused. Blocks of other sizes stay in the
    // list, which grows only for sizes not yet seen or all in use.
    auto& blocks = static_cast<Bz2WorkAreas*>(opaque)->blocks_;
    const auto bytes = static_cast<std::size_t>(items) * static_cast<std::size_t>(size);
    for (auto& b : blocks) {
        if (!b.in_use && b.size == bytes) {
            b.in_use = true;
            return b.data.get();
        }
    }
    // The new memory is left uninitialised, which avoids the clearing cost the class comment
    // names.
    blocks.push_back(Block{bytes, std::make_unique_for_overwrite<char[]>(bytes), true});
    return blocks.back().data.get();
}

void Bz2WorkAreas::release(void* opaque, void* pointer) {
    for (auto& b : static_cast<Bz2WorkAreas*>(opaque)->blocks_) {
        // Releasing never frees memory; it only marks the block free for the next stream. A
        // pointer that is not among the blocks is ignored.
        if (b.data.get() == pointer) b.in_use = false;
    }
}

std::string Bz2Compressor::compress(std::string_view text) {
    // The block size only matters for texts above 100 kB; small blocks keep the memory small.
    const int block = static_cast<int>(std::min<std::size_t>(9, text.size() / 100'000 + 1));
    bz_stream s = stream_on(areas_);
    if (const int rc = BZ2_bzCompressInit(&s, block, 0, 0); rc != BZ_OK) throw bz2_error("cannot start a stream", rc);
    // The starting room is 1% plus 600 bytes over the input, the size libbz2 gives as enough for
    // one pass; the loop below doubles the buffer if it is not.
    std::string out(text.size() + text.size() / 100 + 600, '\0');
    s.next_in = const_cast<char*>(text.data());
    s.avail_in = static_cast<unsigned>(text.size());
    s.next_out = out.data();
    s.avail_out = static_cast<unsigned>(out.size());
    int rc = BZ_FINISH_OK;
    // BZ_FINISH is repeated until libbz2 reports BZ_STREAM_END; each BZ_FINISH_OK means the output
    // space ran out first.
    while (rc == BZ_FINISH_OK || rc == BZ_RUN_OK) {
        if (s.avail_out == 0) {
            const std::size_t used = out.size();
            // Resizing may move the buffer, so next_out is reset past the bytes already written.
            out.resize(used * 2);
            s.next_out = out.data() + used;
            s.avail_out = static_cast<unsigned>(out.size() - used);
        }
        rc = BZ2_bzCompress(&s, BZ_FINISH);
    }
    out.resize(out.size() - s.avail_out);
    // The stream is ended before the result is checked, so a failure still returns its work areas.
    BZ2_bzCompressEnd(&s);
    if (rc != BZ_STREAM_END) throw bz2_error("compression failed", rc);
    return out;
}

Bz2Decompressor::Bz2Decompressor(Sink sink) : sink_(std::move(sink)), stream_(std::make_unique<Stream>()) {}

Bz2Decompressor::~Bz2Decompressor() {
    // Only a stream that was started and not yet ended holds libbz2 state that must be ended.
    if (in_stream_) BZ2_bzDecompressEnd(&stream_->s);
}

void Bz2Decompressor::end_stream() {
    BZ2_bzDecompressEnd(&stream_->s);
    in_stream_ = false;
}

void Bz2Decompressor::feed(std::string_view compressed) {
    char out[OUT_BUFFER];
    while (!compressed.empty()) {
        bz_stream& s = stream_->s;
        // A stream is started only when bytes arrive after the previous stream ended, so input
        // that ends exactly after a stream leaves none open.
        if (!in_stream_) {
            s = stream_on(areas_);
            if (const int rc = BZ2_bzDecompressInit(&s, 0, 0); rc != BZ_OK) {
                throw bz2_error("cannot start decompressing", rc);
            }
            in_stream_ = true;
        }
        // At most MAX_PIECE bytes go in per round, so the count fits libbz2's unsigned int.
        const std::size_t piece = std::min(compressed.size(), MAX_PIECE);
        s.next_in = const_cast<char*>(compressed.data());
        s.avail_in = static_cast<unsigned>(piece);
        for (;;) {
            s.next_out = out;
            s.avail_out = sizeof out;
            const int rc = BZ2_bzDecompress(&s);
            // Any other code means the data is not a valid stream. The stream is ended here so the
            // destructor does not end it again.
            if (rc != BZ_OK && rc != BZ_STREAM_END) {
                end_stream();
                throw bz2_error("damaged data", rc);
            }
            if (s.avail_out != sizeof out) sink_(std::string_view(out, sizeof out - s.avail_out));
            if (rc == BZ_STREAM_END) {
                // The next stream, if any, starts with the bytes this one left.
                compressed.remove_prefix(piece - s.avail_in);
                end_stream();
                break;
            }
            // When the input is used up and the output buffer is not full, this piece has nothing
            // more to give. A full output buffer means more output may be waiting, so the loop
            // calls again.
            if (s.avail_in == 0 && s.avail_out != 0) {
                compressed.remove_prefix(piece);
                break;
            }
        }
    }
}

void Bz2Decompressor::finish() {
    // Input that stops in the middle of a stream is an error; a run of finished streams leaves
    // in_stream_ false.
    if (in_stream_) {
        end_stream();
        throw std::runtime_error("bzip2: the data ends inside a stream");
    }
}

Bz2StreamMerger::Bz2StreamMerger(Sink sink)
    : sink_(std::move(sink)),
      stream_(std::make_unique<Stream>()),
      decompressor_([this](std::string_view text) { take_text(text); }) {}

Bz2StreamMerger::~Bz2StreamMerger() {
    if (stream_open_) BZ2_bzCompressEnd(&stream_->s);
}

void Bz2StreamMerger::start_stream() {
    stream_->s = stream_on(areas_);
    if (const int rc = BZ2_bzCompressInit(&stream_->s, 9, 0, 0); rc != BZ_OK)
        throw bz2_error("cannot start a stream", rc);
    stream_open_ = true;
    // The new stream begins at the count of bytes written so far, which is its offset in the
    // output.
    last_stream_start_ = written_;
    last_stream_text_ = 0;
}

void Bz2StreamMerger::finish_stream() {
    // An empty BZ_FINISH flushes the stream's remaining output and end marker to the sink.
    compress({}, BZ_FINISH);
    BZ2_bzCompressEnd(&stream_->s);
    stream_open_ = false;
}

void Bz2StreamMerger::take_text(std::string_view text) {
    while (!text.empty()) {
        if (!stream_open_) start_stream();
        // As an example, with 898 000 bytes already in the stream and a 5 000-byte text, 1 000
        // bytes complete this stream and the other 4 000 open the next one.
        const std::size_t room = MERGED_STREAM_TEXT - last_stream_text_;
        const std::string_view piece = text.substr(0, room);
        compress(piece, BZ_RUN);
        last_stream_text_ += piece.size();
        text.remove_prefix(piece.size());
        // A full stream is closed at once, so text that ends exactly on the boundary leaves
        // last_stream_full true, and the next text opens a fresh stream.
        if (last_stream_text_ == MERGED_STREAM_TEXT) finish_stream();
    }
}

void Bz2StreamMerger::compress(std::string_view text, int action) {
    char out[OUT_BUFFER];
    bz_stream& s = stream_->s;
    s.next_in = const_cast<char*>(text.data());
    s.avail_in = static_cast<unsigned>(text.size());
    for (;;) {
        s.next_out = out;
        s.avail_out = sizeof out;
        const int rc = BZ2_bzCompress(&s, action);
        if (rc != BZ_RUN_OK && rc != BZ_FINISH_OK && rc != BZ_STREAM_END) throw bz2_error("compression failed", rc);
        const std::size_t produced = sizeof out - s.avail_out;
        if (produced > 0) {
            sink_(std::string_view(out, produced));
            written_ += produced;
        }
        // With BZ_RUN the loop stops once all input is taken; with BZ_FINISH it stops only at the
        // stream's end, because output may still be pending.
        if (action == BZ_RUN ? s.avail_in == 0 : rc == BZ_STREAM_END) break;
    }
}

void Bz2StreamMerger::feed(std::string_view compressed) { decompressor_.feed(compressed); }

void Bz2StreamMerger::finish() {
    // The decompressor is checked first, so input that is cut short throws before any partly
    // filled last stream is closed.
    decompressor_.finish();
    // A partly filled last stream is finished so that the output ends with a complete stream.
    if (stream_open_) finish_stream();
}

std::string bz2_compress(std::string_view text) { return Bz2Compressor().compress(text); }

std::string bz2_decompress(std::string_view compressed) {
    std::string text;
    Bz2Decompressor d([&text](std::string_view piece) { text.append(piece); });
    d.feed(compressed);
    d.finish();
    return text;
}

MergedStreams merge_bz2_streams(std::string_view compressed) {
    MergedStreams merged;
    Bz2StreamMerger m([&merged](std::string_view piece) { merged.data.append(piece); });
    m.feed(compressed);
    m.finish();
    merged.last_stream_start = static_cast<std::size_t>(m.last_stream_start());
    merged.last_stream_full = m.last_stream_full();
    return merged;
}

// Reads from `from` up to `to` in MAX_PIECE pieces; a file that ends before `to` throws.
MergedStreams merge_bz2_file_range(const fs::path& path, std::uint64_t from, std::uint64_t to) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + platform::os::path_to_utf8(path));
    in.seekg(static_cast<std::streamoff>(from));
    MergedStreams merged;
    Bz2StreamMerger m([&merged](std::string_view piece) { merged.data.append(piece); });
    std::string buffer(MAX_PIECE, '\0');
    // When `to` equals `from`, nothing is fed, and the result is empty and counts as full.
    for (std::uint64_t left = to - from; left > 0;) {
        const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size()));
        if (!in.read(buffer.data(), want))
            throw std::runtime_error(platform::os::path_to_utf8(path) + " is shorter than expected");
        m.feed(std::string_view(buffer.data(), static_cast<std::size_t>(want)));
        left -= static_cast<std::uint64_t>(want);
    }
    m.finish();
    merged.last_stream_start = static_cast<std::size_t>(m.last_stream_start());
    merged.last_stream_full = m.last_stream_full();
    return merged;
}

std::string bz2_decompress_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + platform::os::path_to_utf8(path));
    std::string text;
    Bz2Decompressor d([&text](std::string_view piece) { text.append(piece); });
    char buffer[OUT_BUFFER];
    try {
        // A short last read fails the stream, but gcount still holds its bytes, so they are fed
        // before the loop ends.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
            d.feed(std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
        d.finish();
    } catch (const std::runtime_error& e) {
        // Errors from decompression get the file's name added, and keep their own message.
        throw std::runtime_error(std::string(e.what()) + " in " + platform::os::path_to_utf8(path));
    }
    return text;
}

}  // namespace core::logging
