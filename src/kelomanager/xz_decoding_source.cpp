#include "kelomanager/xz_decoding_source.hpp"

#include <lzma.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "kelomanager/file_paths.hpp"

namespace kelomanager {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct LzmaEnd {
    void operator()(lzma_stream* s) const { lzma_end(s); }
};

std::string lzma_message(lzma_ret ret) {
    switch (ret) {
        case LZMA_MEM_ERROR: return "out of memory";
        case LZMA_MEMLIMIT_ERROR: return "memory usage limit reached";
        case LZMA_FORMAT_ERROR: return "file format not recognized";
        case LZMA_OPTIONS_ERROR: return "unsupported compression options";
        case LZMA_DATA_ERROR: return "compressed data is corrupt";
        case LZMA_BUF_ERROR: return "unexpected end of input";
        default: return "internal error " + std::to_string(static_cast<int>(ret));
    }
}

// Up to a buffer of the file: the count (0 only at its end), or SIZE_MAX with errno on an error.
// A signal meant for the program (Ctrl+C) may land on this thread and interrupt a read; that is
// no error of the file, so the read is repeated.
std::size_t read_some(std::FILE* file, std::vector<std::uint8_t>& buffer) {
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
        if (!std::ferror(file)) return n;
        if (errno != EINTR) return SIZE_MAX;
        std::clearerr(file);
        if (n > 0) return n;
    }
}

}  // namespace

XzDecodingSource::XzDecodingSource(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(open_file(path, "rb"));
    if (!file) throw std::system_error(errno, std::generic_category(), "Cannot open " + path.string());
    threads_ = std::clamp<std::uint32_t>(lzma_cputhreads(), 1, 8);
    buffers_.resize(CHUNK_COUNT);
    for (std::size_t i = 0; i < CHUNK_COUNT; ++i) {
        buffers_[i].resize(CHUNK_SIZE);
        free_.push_back(i);
    }
    thread_ = std::thread([this, f = file.release()] { run(f); });
}

XzDecodingSource::~XzDecodingSource() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void XzDecodingSource::run(std::FILE* raw) noexcept {
    const std::unique_ptr<std::FILE, FileCloser> file(raw);
    std::string error;
    try {
        decode(file.get());
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        error_ = std::move(error);
    }
    changed_.notify_all();
}

void XzDecodingSource::decode(std::FILE* file) {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_mt mt{};
    // Without LZMA_FAIL_FAST the decoder gives out all the data before an error first.
    mt.flags = LZMA_CONCATENATED;
    mt.threads = threads_;
    mt.timeout = 0;
    mt.memlimit_threading = MEMLIMIT_THREADING;
    mt.memlimit_stop = UINT64_MAX;
    const lzma_ret init = lzma_stream_decoder_mt(&stream, &mt);
    if (init != LZMA_OK) throw std::runtime_error("Cannot start the xz decoder: " + lzma_message(init));
    const std::unique_ptr<lzma_stream, LzmaEnd> guard(&stream);

    std::vector<std::uint8_t> input(1 << 16);
    lzma_action action = LZMA_RUN;
    std::size_t buffer = 0;
    bool have_buffer = false;
    // Passes the filled part of the current buffer to the reader (or returns an empty one).
    const auto hand_on = [&] {
        const std::size_t filled = buffers_[buffer].size() - stream.avail_out;
        {
            const std::lock_guard lock(mutex_);
            if (filled)
                ready_.emplace_back(buffer, filled);
            else
                free_.push_back(buffer);
        }
        changed_.notify_all();
        have_buffer = false;
    };
    for (;;) {
        if (!have_buffer) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !free_.empty(); });
            if (stop_) return;
            buffer = free_.front();
            free_.pop_front();
            have_buffer = true;
            stream.next_out = reinterpret_cast<std::uint8_t*>(buffers_[buffer].data());
            stream.avail_out = buffers_[buffer].size();
        }
        if (stream.avail_in == 0 && action == LZMA_RUN) {
            const std::size_t n = read_some(file, input);
            if (n == SIZE_MAX) {
                hand_on();
                throw std::runtime_error("Cannot read the xz file: " + std::generic_category().message(errno));
            }
            stream.next_in = input.data();
            stream.avail_in = n;
            if (n == 0) action = LZMA_FINISH;
        }
        const lzma_ret ret = lzma_code(&stream, action);
        const bool end = ret == LZMA_STREAM_END;
        if (ret != LZMA_OK && !end) {
            // Everything decoded before the damage is good to the reader: members that lie
            // wholly before it can still be extracted.
            hand_on();
            throw std::runtime_error("Cannot decompress the xz file: " + lzma_message(ret));
        }
        if (stream.avail_out == 0 || end) {
            hand_on();
            if (end) return;
        }
    }
}

std::span<const std::byte> XzDecodingSource::next() {
    std::unique_lock lock(mutex_);
    if (held_) {
        free_.push_back(*held_);
        held_.reset();
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
    if (!ready_.empty()) {
        const auto [buffer, size] = ready_.front();
        ready_.pop_front();
        held_ = buffer;
        return {buffers_[buffer].data(), size};
    }
    if (!error_.empty()) throw std::runtime_error(error_);
    return {};
}

}  // namespace kelomanager
