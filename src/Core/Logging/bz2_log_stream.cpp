#include "Core/Logging/bz2_log_stream.hpp"

#include <bzlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace core::logging {
namespace fs = std::filesystem;
namespace {

// Every stream starts byte-aligned with "BZh", the block size digit and either the first
// block's magic number or, for an empty stream, the end-of-stream magic number.
bool is_stream_start(const std::string& data, std::size_t at) {
    static constexpr char BLOCK[] = "1AY&SY";
    static constexpr unsigned char END[] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    if (at + 10 > data.size()) return false;
    if (data.compare(at, 3, "BZh") != 0 || data[at + 3] < '1' || data[at + 3] > '9') return false;
    return data.compare(at + 4, 6, BLOCK) == 0 ||
           std::equal(std::begin(END), std::end(END), reinterpret_cast<const unsigned char*>(data.data() + at + 4));
}

std::string read_range(const fs::path& path, std::uint64_t from, std::uint64_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::string data(count, '\0');
    in.read(data.data(), static_cast<std::streamsize>(count));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

struct CompleteStream {
    std::size_t length;  // compressed bytes
    std::uint64_t text;  // bytes of text
};

// Decompresses one stream at the start of `data`: its size, or nothing when it does not end
// within `data` or is damaged.
std::optional<CompleteStream> complete_stream(std::string_view data) {
    bz_stream s{};
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) throw std::runtime_error("bzip2: out of memory");
    s.next_in = const_cast<char*>(data.data());
    s.avail_in = static_cast<unsigned>(data.size());
    char buf[16384];
    std::uint64_t text = 0;
    std::optional<CompleteStream> result;
    for (;;) {
        s.next_out = buf;
        s.avail_out = sizeof buf;
        const int rc = BZ2_bzDecompress(&s);
        text += sizeof buf - s.avail_out;
        if (rc == BZ_STREAM_END) {
            result = CompleteStream{data.size() - s.avail_in, text};
            break;
        }
        if (rc != BZ_OK || (s.avail_in == 0 && s.avail_out != 0)) break;
    }
    BZ2_bzDecompressEnd(&s);
    return result;
}

}  // namespace

Bz2FileEnd cut_unfinished_bz2_stream(const fs::path& path) {
    Bz2FileEnd end;
    std::error_code ec;
    std::uint64_t size = fs::file_size(path, ec);
    if (ec) return end;
    // Look for the last stream start near the end first: streams written here are small.
    std::uint64_t window = std::min<std::uint64_t>(size, 1 << 16);
    while (size > 0) {
        const std::uint64_t from = size - window;
        const std::string tail = read_range(path, from, window);
        std::optional<std::size_t> start;
        for (std::size_t at = tail.size() >= 10 ? tail.size() - 10 + 1 : 0; at-- > 0;) {
            if (is_stream_start(tail, at)) {
                start = at;
                break;
            }
        }
        if (!start) {
            if (window == size) break;  // no stream at all: not ours to change
            window = std::min<std::uint64_t>(size, window * 4);
            continue;
        }
        const auto stream = complete_stream(std::string_view(tail).substr(*start));
        // An unfinished stream goes, and so do bytes after the last complete one.
        const std::uint64_t keep = from + *start + (stream ? stream->length : 0);
        if (keep < size) {
            fs::resize_file(path, keep);
            end.cut += size - keep;
            size = keep;
        }
        if (stream) {
            end.last_stream_start = from + *start;
            end.last_stream_text = stream->text;
            return end;
        }
        window = std::min<std::uint64_t>(size, 1 << 16);
    }
    end.last_stream_start = size;
    return end;
}

namespace {

bool truncates(std::string_view mode) { return mode.find('w') != std::string_view::npos; }

}  // namespace

Bz2LogStream::Bz2LogStream(const fs::path& path, std::string_view mode)
    : end_(truncates(mode) ? Bz2FileEnd{} : cut_unfinished_bz2_stream(path)),
      file_(path, truncates(mode) ? "w" : "a") {}

// One compressed stream, one unbuffered write: the file stream cuts a partly written stream off
// again, so a failed write leaves nothing of it.
void Bz2LogStream::write(std::string_view text) { file_.write(compressor_.compress(text)); }

}  // namespace core::logging
