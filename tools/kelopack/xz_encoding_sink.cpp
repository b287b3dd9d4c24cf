#include "xz_encoding_sink.hpp"

#include <lzma.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "kelomanager/file_paths.hpp"

namespace kelopack {

struct XzEncodingSink::State {
    lzma_stream stream = LZMA_STREAM_INIT;
    std::FILE* file = nullptr;
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(1 << 20);
    bool finished = false;

    ~State() {
        lzma_end(&stream);
        if (file) std::fclose(file);
    }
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
    lzma_options_lzma lzma{};
    if (lzma_lzma_preset(&lzma, options.preset))
        throw std::invalid_argument("Unsupported xz preset " + std::to_string(options.preset));
    lzma.dict_size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(lzma.dict_size, std::max<std::uint64_t>(options.block_size, LZMA_DICT_SIZE_MIN)));
    lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_mt mt{};
    mt.threads = options.threads ? options.threads : std::max<std::uint32_t>(1, lzma_cputhreads());
    mt.block_size = options.block_size;
    mt.filters = filters;
    mt.check = LZMA_CHECK_CRC64;
    const lzma_ret ret = lzma_stream_encoder_mt(&state_->stream, &mt);
    if (ret != LZMA_OK)
        throw std::runtime_error("Cannot start the xz encoder (liblzma error " + std::to_string(static_cast<int>(ret)) +
                                 ")");
    state_->file = kelomanager::open_file(path, "wb");
    if (!state_->file) throw std::system_error(errno, std::generic_category(), "Cannot create " + path.string());
    state_->stream.next_out = state_->out.data();
    state_->stream.avail_out = state_->out.size();
}

XzEncodingSink::~XzEncodingSink() = default;

void XzEncodingSink::run(int action) {
    lzma_stream& s = state_->stream;
    for (;;) {
        const lzma_ret ret = lzma_code(&s, static_cast<lzma_action>(action));
        if (s.avail_out == 0 || ret == LZMA_STREAM_END) state_->flush_output();
        if (ret == LZMA_STREAM_END) return;
        if (ret != LZMA_OK)
            throw std::runtime_error("xz compression failed (liblzma error " + std::to_string(static_cast<int>(ret)) +
                                     ")");
        if (action == LZMA_RUN && s.avail_in == 0) return;
    }
}

void XzEncodingSink::write(std::span<const std::byte> data) {
    if (state_->finished) throw std::logic_error("write after finish");
    state_->stream.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
    state_->stream.avail_in = data.size();
    run(LZMA_RUN);
}

void XzEncodingSink::finish() {
    if (state_->finished) return;
    state_->finished = true;
    state_->stream.avail_in = 0;
    run(LZMA_FINISH);
    std::FILE* file = std::exchange(state_->file, nullptr);
    if (std::fclose(file) != 0) throw std::system_error(errno, std::generic_category(), "Cannot close the archive");
}

}  // namespace kelopack
