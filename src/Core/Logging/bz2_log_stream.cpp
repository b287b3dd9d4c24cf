#include "Core/Logging/bz2_log_stream.hpp"

#include <bzlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Platform/Logging/system.hpp"
#include "Platform/Value/value.hpp"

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

// Decompresses one stream at the start of `data`: the bytes it takes, or nothing when it does
// not end within `data` or is damaged.
std::optional<std::size_t> complete_stream_length(const std::string& data, std::string* out = nullptr) {
    bz_stream s{};
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) throw std::runtime_error("bzip2: out of memory");
    s.next_in = const_cast<char*>(data.data());
    s.avail_in = static_cast<unsigned>(data.size());
    char buf[16384];
    std::optional<std::size_t> result;
    for (;;) {
        s.next_out = buf;
        s.avail_out = sizeof buf;
        const int rc = BZ2_bzDecompress(&s);
        if (out != nullptr) out->append(buf, sizeof buf - s.avail_out);
        if (rc == BZ_STREAM_END) {
            result = data.size() - s.avail_in;
            break;
        }
        if (rc != BZ_OK || (s.avail_in == 0 && s.avail_out != 0)) break;
    }
    BZ2_bzDecompressEnd(&s);
    return result;
}

}  // namespace

Bz2Compressor::Bz2Compressor() = default;
Bz2Compressor::~Bz2Compressor() = default;

void* Bz2Compressor::allocate(void* opaque, int items, int size) {
    auto& blocks = static_cast<Bz2Compressor*>(opaque)->blocks_;
    const auto bytes = static_cast<std::size_t>(items) * static_cast<std::size_t>(size);
    for (auto& b : blocks) {
        if (!b.in_use && b.size == bytes) {
            b.in_use = true;
            return b.data.get();
        }
    }
    blocks.push_back(Block{bytes, std::make_unique_for_overwrite<char[]>(bytes), true});
    return blocks.back().data.get();
}

void Bz2Compressor::release(void* opaque, void* pointer) {
    for (auto& b : static_cast<Bz2Compressor*>(opaque)->blocks_) {
        if (b.data.get() == pointer) b.in_use = false;
    }
}

std::string Bz2Compressor::compress(std::string_view text) {
    // The block size only matters for texts above 100 kB; small blocks keep the memory small.
    const int block = static_cast<int>(std::min<std::size_t>(9, text.size() / 100'000 + 1));
    bz_stream s{};
    s.bzalloc = &Bz2Compressor::allocate;
    s.bzfree = &Bz2Compressor::release;
    s.opaque = this;
    if (BZ2_bzCompressInit(&s, block, 0, 0) != BZ_OK) throw std::runtime_error("bzip2: cannot start a stream");
    std::string out(text.size() + text.size() / 100 + 600, '\0');
    s.next_in = const_cast<char*>(text.data());
    s.avail_in = static_cast<unsigned>(text.size());
    s.next_out = out.data();
    s.avail_out = static_cast<unsigned>(out.size());
    int rc = BZ_FINISH_OK;
    while (rc == BZ_FINISH_OK || rc == BZ_RUN_OK) {
        if (s.avail_out == 0) {
            const std::size_t used = out.size();
            out.resize(used * 2);
            s.next_out = out.data() + used;
            s.avail_out = static_cast<unsigned>(out.size() - used);
        }
        rc = BZ2_bzCompress(&s, BZ_FINISH);
    }
    out.resize(out.size() - s.avail_out);
    BZ2_bzCompressEnd(&s);
    if (rc != BZ_STREAM_END) throw std::runtime_error("bzip2 compression failed (" + std::to_string(rc) + ")");
    return out;
}

std::string bz2_compress(std::string_view text) { return Bz2Compressor().compress(text); }

std::uint64_t cut_unfinished_bz2_stream(const fs::path& path) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(path, ec);
    if (ec || size == 0) return 0;
    // Look for the last stream start near the end first: streams written here are small.
    std::uint64_t window = std::min<std::uint64_t>(size, 1 << 16);
    for (;;) {
        const std::uint64_t from = size - window;
        const std::string tail = read_range(path, from, window);
        for (std::size_t at = tail.size() >= 10 ? tail.size() - 10 + 1 : 0; at-- > 0;) {
            if (!is_stream_start(tail, at)) continue;
            const auto length = complete_stream_length(tail.substr(at));
            const std::uint64_t keep = from + at + (length ? *length : 0);
            if (keep == size) return 0;
            fs::resize_file(path, keep);
            return size - keep;
        }
        if (window == size) return 0;  // no stream at all: not ours to change
        window = std::min<std::uint64_t>(size, window * 4);
    }
}

std::string bz2_decompress_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    std::string out;
    std::size_t at = 0;
    while (at < data.size()) {
        const auto length = complete_stream_length(data.substr(at), &out);
        if (!length) throw std::runtime_error("damaged bzip2 data in " + path.string());
        at += *length;
    }
    return out;
}

void compact_bz2_file(const fs::path& path) {
    fs::path tmp = path;
    tmp += ".tmp";
    try {
        const std::string packed = Bz2Compressor().compress(bz2_decompress_file(path));
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
            out.close();
            if (!out) throw std::runtime_error("cannot write " + tmp.string());
        }
        fs::rename(tmp, path);
    } catch (...) {
        // The file as it was is complete and readable: keep it.
        std::error_code ec;
        fs::remove(tmp, ec);
    }
}

Bz2LogStream::Bz2LogStream(const fs::path& path, std::string_view mode) : path_(path) {
    const bool truncate = mode.find('w') != std::string_view::npos;
    if (!truncate) cut_unfinished_bz2_stream(path);
    file_ = platform::logging::detail::open_file(path, truncate ? "wb" : "ab");
    if (file_ == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot open log file " + platform::quote_text(path.string()));
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    size_ = ec ? 0 : size;
}

Bz2LogStream::~Bz2LogStream() {
    if (file_ != nullptr) std::fclose(file_);
}

void Bz2LogStream::write(std::string_view text) {
    const std::string packed = compressor_.compress(text);
    const auto written = std::fwrite(packed.data(), 1, packed.size(), file_);
    if (written == packed.size()) {
        size_ += written;
        return;
    }
    const int error = errno;
    std::clearerr(file_);
    if (written > 0) {
        // A piece of a stream would hide every later stream from readers: cut it off.
        std::error_code ec;
        fs::resize_file(path_, size_, ec);
    }
    throw std::system_error(error, std::generic_category(),
                            "cannot write to log file " + platform::quote_text(path_.string()));
}

}  // namespace core::logging
