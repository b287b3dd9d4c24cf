/*
 * Runs liblzma's multithreaded xz decoder on a thread of its own and hands its output to one
 * reader through a fixed pool of buffers. Input supplies the compressed bytes, either read
 * straight from the file or by joining file ranges and in-memory strings in order. The decoding
 * thread takes a free buffer index, fills it and queues it in `ready_`; next() returns the
 * previously held buffer to `free_`, then waits for a ready one or for `finished_`. The queues and
 * flags are guarded by `mutex_` and signalled through `changed_`, and an error stored by run() is
 * rethrown by next() only once every ready buffer has been handed out.
 */
#include "kelomanager/xz_decoding_source.hpp"

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "Core/FileTools/raw_file.hpp"
#include "Platform/Os/path_text.hpp"

namespace kelomanager {
namespace {

// Deleter for the guard in decode, so lzma_end frees the decoder's memory and worker threads on
// every exit, throws included.
struct LzmaEnd {
    void operator()(lzma_stream* s) const { lzma_end(s); }
};

// Unknown codes keep their numeric value in the message, so no return code is reported without
// detail.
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

}  // namespace

// The xz data: the whole file, or pieces of it and bytes made here. Reads never wait on
// anything but the file; a read interrupted by a signal meant for the program (Ctrl+C landing
// on this thread) is repeated by RawFile, as it is no error of the file.
class XzDecodingSource::Input {
public:
    Input(const std::filesystem::path& path, std::optional<std::vector<XzPiece>> pieces)
        : file_(path), pieces_(std::move(pieces)) {}

    // Up to `buffer.size()` bytes; 0 only at the end. Throws std::filesystem::filesystem_error.
    std::size_t read(std::span<std::uint8_t> buffer) {
        const auto bytes = std::as_writable_bytes(buffer);
        // Without pieces the file is read in sequence, and an empty result from readinto counts as
        // the end of the data.
        if (!pieces_) return file_.readinto(bytes).value_or(0);
        // The loop passes over pieces that yield 0 bytes, such as an empty string, so 0 is
        // returned only once every piece is used up.
        while (piece_ < pieces_->size()) {
            const XzPiece& piece = (*pieces_)[piece_];
            std::size_t n = 0;
            if (const auto* range = std::get_if<FileRange>(&piece)) {
                // For example, a 100-byte range with 60 bytes already read and a 64 KiB buffer
                // gives want = 40, read from offset + 60.
                const std::size_t want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(range->length - at_, bytes.size()));
                n = file_.read_at(range->offset + at_, bytes.first(want));
                // A file that became shorter: its end is the stream's end, which the decoder reports.
                if (n < want) piece_ = pieces_->size();
            } else {
                const std::string& made = std::get<std::string>(piece);
                n = std::min<std::size_t>(made.size() - static_cast<std::size_t>(at_), bytes.size());
                std::memcpy(bytes.data(), made.data() + at_, n);
            }
            at_ += n;
            const std::uint64_t length = std::holds_alternative<FileRange>(piece) ? std::get<FileRange>(piece).length
                                                                                  : std::get<std::string>(piece).size();
            // Moving on only once a piece is fully read lets one piece span several calls; `at_`
            // restarts at 0 for the next piece.
            if (at_ == length) {
                ++piece_;
                at_ = 0;
            }
            if (n > 0) return n;
        }
        return 0;
    }

private:
    core::filetools::RawFile file_;
    std::optional<std::vector<XzPiece>> pieces_;
    std::size_t piece_ = 0;
    std::uint64_t at_ = 0;  // bytes of the current piece already read
};

namespace {

std::unique_ptr<XzDecodingSource::Input> open_input(const std::filesystem::path& path,
                                                    std::optional<std::vector<XzPiece>> pieces) {
    try {
        return std::make_unique<XzDecodingSource::Input>(path, std::move(pieces));
    } catch (const std::filesystem::filesystem_error& e) {
        // Open failures become std::system_error, the exception the constructors promise, with the
        // path in UTF-8.
        throw std::system_error(e.code(), "Cannot open " + platform::os::path_to_utf8(path));
    }
}

}  // namespace

XzDecodingSource::XzDecodingSource(const std::filesystem::path& path) { start(open_input(path, std::nullopt)); }

XzDecodingSource::XzDecodingSource(const std::filesystem::path& path, std::vector<XzPiece> pieces) {
    start(open_input(path, std::move(pieces)));
}

void XzDecodingSource::start(std::unique_ptr<Input> input) {
    // lzma_cputhreads gives 0 when the count is unknown; the clamp keeps between 1 and 8 threads.
    threads_ = std::clamp<std::uint32_t>(lzma_cputhreads(), 1, 8);
    // Every buffer starts free and keeps its full CHUNK_SIZE; only the filled length travels
    // through `ready_`.
    buffers_.resize(CHUNK_COUNT);
    for (std::size_t i = 0; i < CHUNK_COUNT; ++i) {
        buffers_[i].resize(CHUNK_SIZE);
        free_.push_back(i);
    }
    // The thread starts last, after every member it touches is set up, and owns the Input from
    // here on.
    thread_ = std::thread([this, in = std::move(input)]() mutable { run(std::move(in)); });
}

XzDecodingSource::~XzDecodingSource() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so that a decoder waiting for a free buffer sees it when woken; join
        // then waits for decode to return and release the Input and the lzma stream.
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Every exception becomes `error_`, so the thread never ends the program; `finished_` is set on
// success and failure alike, which releases a reader waiting in next().
void XzDecodingSource::run(std::unique_ptr<Input> input) noexcept {
    std::optional<std::string> error;
    try {
        decode(*input);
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

void XzDecodingSource::decode(Input& input) {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_mt mt{};
    // Without LZMA_FAIL_FAST the decoder gives out all the data before an error first.
    mt.flags = LZMA_CONCATENATED;
    mt.threads = threads_;
    mt.timeout = 0;
    mt.memlimit_threading = MEMLIMIT_THREADING;
    // With no hard stop the decoder never fails for memory; only the use of worker threads is
    // limited.
    mt.memlimit_stop = UINT64_MAX;
    const lzma_ret init = lzma_stream_decoder_mt(&stream, &mt);
    if (init != LZMA_OK) throw std::runtime_error("Cannot start the xz decoder: " + lzma_message(init));
    const std::unique_ptr<lzma_stream, LzmaEnd> guard(&stream);

    std::vector<std::uint8_t> in_buffer(1 << 16);
    lzma_action action = LZMA_RUN;
    std::size_t buffer = 0;
    bool have_buffer = false;
    // Passes the filled part of the current buffer to the reader (or returns an empty one).
    const auto hand_on = [&] {
        // For example, a full 1 MiB buffer with avail_out 0 is queued with 1 MiB; one with nothing
        // written goes back to `free_`, since an empty span would mean the end to the reader.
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
            // On stop this returns with no error, so run() records a plain finish.
            changed_.wait(lock, [&] { return stop_ || !free_.empty(); });
            if (stop_) return;
            buffer = free_.front();
            free_.pop_front();
            have_buffer = true;
            stream.next_out = reinterpret_cast<std::uint8_t*>(buffers_[buffer].data());
            stream.avail_out = buffers_[buffer].size();
        }
        // Input is read only once the last read is used up; after a 0-byte read the action stays
        // LZMA_FINISH and the file is not read again.
        if (stream.avail_in == 0 && action == LZMA_RUN) {
            std::size_t n = 0;
            try {
                n = input.read(in_buffer);
            } catch (const std::system_error& e) {
                // The partly filled buffer is handed on before the throw, so its bytes reach the
                // reader ahead of the error.
                hand_on();
                throw std::runtime_error("Cannot read the xz file: " + e.code().message());
            }
            stream.next_in = in_buffer.data();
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
        // A full buffer is handed on so decoding can go on in another one; at the stream end the
        // last partial buffer is handed on and decoding ends.
        if (stream.avail_out == 0 || end) {
            hand_on();
            if (end) return;
        }
    }
}

std::span<const std::byte> XzDecodingSource::next() {
    std::unique_lock lock(mutex_);
    // The previous chunk's buffer is freed only here, which is what keeps a returned chunk valid
    // until the next call.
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
    // Reached only with `ready_` empty, so the error always comes after every byte decoded before
    // it.
    if (error_) throw std::runtime_error(*error_);
    return {};
}

}  // namespace kelomanager
