/*
 * Streams bytes through liblzma's multithreaded xz encoder into a file, cut into blocks that
 * decode independently. The constructor builds the filter chain and encoder, then opens the file.
 * write feeds input, and run drains the encoder through a 1 MiB buffer into the file. end_block
 * forces a block boundary, and finish must come last to complete and close the file.
 */
#include "xz_encoding_sink.hpp"

#include <lzma.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "Platform/Os/open_file.hpp"
#include "Platform/Os/path_text.hpp"

namespace kelopack {

BranchFilter parse_branch_filter(std::string_view name) {
    if (name == "none") return BranchFilter::none;
    if (name == "x86") return BranchFilter::x86;
    if (name == "arm64") return BranchFilter::arm64;
    throw std::invalid_argument("Unknown filter '" + std::string(name) + "' (expected none, x86 or arm64)");
}

// Held by a unique_ptr, so its destructor frees the encoder and closes the file whenever finish
// has not taken it.
struct XzEncodingSink::State {
    lzma_stream stream = LZMA_STREAM_INIT;
    std::uint64_t block_size = 0;
    std::uint64_t written = 0;
    std::uint64_t block_start = 0;  // where the block begun by the last end_block() began
    std::FILE* file = nullptr;
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(1 << 20);
    bool finished = false;

    ~State() {
        lzma_end(&stream);
        if (file) std::fclose(file);
    }
    // Writes what lzma_code produced (buffer size minus the space still free), then hands the
    // whole buffer back to the encoder.
    void flush_output() {
        const std::size_t n = out.size() - stream.avail_out;
        if (n && std::fwrite(out.data(), 1, n, file) != n)
            throw std::system_error(errno, std::generic_category(), "Cannot write the archive");
        stream.next_out = out.data();
        stream.avail_out = out.size();
    }
};

XzEncodingSink::XzEncodingSink(const std::filesystem::path& path, const XzOptions& options)
    : state_(std::make_unique<State>()) {
    if (options.block_size == 0) throw std::invalid_argument("The xz block size must be at least 1 byte");
    lzma_options_lzma lzma{};
    if (lzma_lzma_preset(&lzma, options.preset))
        throw std::invalid_argument("Unsupported xz preset " + std::to_string(options.preset));
    const std::uint64_t longest_block = std::max(options.block_size, options.large_block_size);
    // Keeps the preset's dictionary unless it exceeds the longest block, never going below
    // liblzma's minimum; e.g. preset 6's 8 MiB dictionary with blocks of 4 and 2 MiB shrinks to 4
    // MiB.
    lzma.dict_size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(lzma.dict_size, std::max<std::uint64_t>(longest_block, LZMA_DICT_SIZE_MIN)));
    std::vector<lzma_filter> filters;
    switch (options.filter) {
        case BranchFilter::none: break;
        case BranchFilter::x86: filters.push_back({LZMA_FILTER_X86, nullptr}); break;
        case BranchFilter::arm64: filters.push_back({LZMA_FILTER_ARM64, nullptr}); break;
    }
    filters.push_back({LZMA_FILTER_LZMA2, &lzma});
    filters.push_back({LZMA_VLI_UNKNOWN, nullptr});
    state_->block_size = longest_block;
    lzma_mt mt{};
    // lzma_cputhreads returns 0 when it cannot tell, hence the floor of one.
    mt.threads = options.threads ? options.threads : std::max<std::uint32_t>(1, lzma_cputhreads());
    mt.block_size = longest_block;
    mt.filters = filters.data();
    mt.check = LZMA_CHECK_CRC64;
    const lzma_ret ret = lzma_stream_encoder_mt(&state_->stream, &mt);
    if (ret != LZMA_OK)
        throw std::runtime_error("Cannot start the xz encoder (liblzma error " + std::to_string(static_cast<int>(ret)) +
                                 ")");
    // Opened only after the encoder starts, so a bad preset or encoder failure leaves no empty
    // archive behind.
    state_->file = platform::os::open_file(path, "wb");
    if (!state_->file)
        throw std::system_error(errno, std::generic_category(), "Cannot create " + platform::os::path_to_utf8(path));
    state_->stream.next_out = state_->out.data();
    state_->stream.avail_out = state_->out.size();
}

XzEncodingSink::~XzEncodingSink() = default;

void XzEncodingSink::run(int action) {
    lzma_stream& s = state_->stream;
    for (;;) {
        const lzma_ret ret = lzma_code(&s, static_cast<lzma_action>(action));
        // Output is written only when the buffer is full or the stream ends; otherwise it stays
        // buffered between calls.
        if (s.avail_out == 0 || ret == LZMA_STREAM_END) state_->flush_output();
        if (ret == LZMA_STREAM_END) return;
        if (ret != LZMA_OK)
            throw std::runtime_error("xz compression failed (liblzma error " + std::to_string(static_cast<int>(ret)) +
                                     ")");
        // With LZMA_RUN the loop stops once all input is taken; barrier and finish actions loop
        // until LZMA_STREAM_END.
        if (action == LZMA_RUN && s.avail_in == 0) return;
    }
}

void XzEncodingSink::write(std::span<const std::byte> data) {
    if (state_->finished) throw std::logic_error("write after finish");
    state_->stream.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
    state_->stream.avail_in = data.size();
    run(LZMA_RUN);
    state_->written += data.size();
}

void XzEncodingSink::end_block() {
    if (state_->finished) throw std::logic_error("end_block after finish");
    if (bytes_in_block() == 0) return;
    state_->stream.avail_in = 0;
    // LZMA_FULL_BARRIER makes the encoder close the current block and emit it before any later
    // input.
    run(LZMA_FULL_BARRIER);
    state_->block_start = state_->written;
}

std::uint64_t XzEncodingSink::bytes_in() const { return state_->written; }

std::uint64_t XzEncodingSink::bytes_in_block() const {
    // The encoder also starts a block every block_size bytes, hence the remainder: with 8 MiB
    // blocks and 20 MiB written since the last barrier, 4 MiB are in the current block.
    return (state_->written - state_->block_start) % state_->block_size;
}

void XzEncodingSink::finish() {
    if (state_->finished) return;
    state_->finished = true;
    state_->stream.avail_in = 0;
    run(LZMA_FINISH);
    // Cleared before fclose so the destructor never closes the file again, even when closing
    // fails.
    std::FILE* file = std::exchange(state_->file, nullptr);
    if (std::fclose(file) != 0) throw std::system_error(errno, std::generic_category(), "Cannot close the archive");
}

}  // namespace kelopack
