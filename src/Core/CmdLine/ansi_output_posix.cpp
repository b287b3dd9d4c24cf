/*
 * Filters stdout and stderr on POSIX by replacing the global C streams with fopencookie streams.
 * Their write callback passes each buffer through an AnsiStripper and on to the original FILE.
 * cout, cerr and clog are pointed at stream buffers that write into those replacements, so C and
 * C++ output keep one order. The guard's constructor decides the removal for each stream, installs
 * only the streams that need filtering and saves the old C++ buffers. Its destructor flushes,
 * restores the C++ buffers, and then restores and closes the C streams.
 */
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>

#include "Core/CmdLine/ansi_output.hpp"
#include "Core/CmdLine/color_policy.hpp"
#include "Core/Win/terminal.hpp"

namespace core::cmdline {
// Not file-local: the guard's Impl, a member of a class of the header, holds them.
namespace filtered_streams {

// An unset variable gives nullopt and an empty one gives "", which ansi_removal then treats alike.
std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The C stream that replaces stdout or stderr: its bytes are filtered and written through to
// the original stream, which is flushed at once so that nothing waits in two buffers.
struct FilteredFile {
    FILE* original = nullptr;
    AnsiStripper stripper;

    // Returns `size` even when the stripper dropped bytes or held some back, since every byte
    // given was consumed. A failed write or flush returns -1 instead.
    static ssize_t write(void* cookie, const char* data, size_t size) {
        auto* self = static_cast<FilteredFile*>(cookie);
        const std::string kept = self->stripper.feed(std::string_view(data, size));
        // A piece that was all sequence, or is being held for the next call, writes nothing, but
        // the flush below still runs.
        if (!kept.empty() && std::fwrite(kept.data(), 1, kept.size(), self->original) != kept.size()) return -1;
        if (std::fflush(self->original) != 0) return -1;
        return static_cast<ssize_t>(size);
    }
};

// A C++ stream buffer that writes into a C stream, so that both kinds of output share one
// path and keep their order.
class FileStreambuf : public std::streambuf {
public:
    explicit FileStreambuf(FILE* file) : file_(file) {}

protected:
    // No put area is ever set, so each single character comes here and goes straight to fwrite. An
    // eof argument is answered with not_eof, which reports success without writing.
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return std::fwrite(&c, 1, 1, file_) == 1 ? ch : traits_type::eof();
    }
    // A short fwrite count tells the ostream how much of the block was written.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<size_t>(n), file_));
    }
    // Flushing the C++ stream reaches fflush of the replacement, which sends the bytes through the
    // cookie on to the original stream.
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

private:
    FILE* file_;
};

// Lives inside the guard's Impl, which is heap-held and never moved, so the `&cookie` given to
// fopencookie stays valid while the replacement is open.
struct FilteredStream {
    FilteredFile cookie;
    FILE* replacement = nullptr;
    std::unique_ptr<FileStreambuf> buffer;
};

}  // namespace filtered_streams

struct AnsiOutputGuard::Impl {
    filtered_streams::FilteredStream out;
    filtered_streams::FilteredStream err;
    // The C++ buffers in place before redirection, put back in the destructor. Each stays null
    // when its stream was left alone.
    std::streambuf* cout_buf = nullptr;
    std::streambuf* cerr_buf = nullptr;
    std::streambuf* clog_buf = nullptr;
};

namespace {
using filtered_streams::env;
using filtered_streams::FileStreambuf;
using filtered_streams::FilteredFile;
using filtered_streams::FilteredStream;

// Flushes the old stream so its bytes come out first, then swaps the global pointer. When
// fopencookie fails, it returns false and leaves both the global stream and the C++ stream as they
// were.
bool install(FilteredStream& stream, FILE*& global, AnsiRemoval removal, bool line_buffered) {
    stream.cookie.original = global;
    stream.cookie.stripper = AnsiStripper(removal);
    cookie_io_functions_t functions{};
    functions.write = &FilteredFile::write;
    stream.replacement = ::fopencookie(&stream.cookie, "w", functions);
    if (stream.replacement == nullptr) return false;
    // Line buffering on a terminal shows each line at once; a pipe or a file gets full buffering.
    std::setvbuf(stream.replacement, nullptr, line_buffered ? _IOLBF : _IOFBF, BUFSIZ);
    std::fflush(global);
    global = stream.replacement;
    stream.buffer = std::make_unique<FileStreambuf>(stream.replacement);
    return true;
}

// Flushes through the filter while the original stream is still reachable, and puts the global
// pointer back before closing, so no later write reaches a closed stream.
void uninstall(FilteredStream& stream, FILE*& global) {
    if (stream.replacement == nullptr) return;
    std::fflush(stream.replacement);
    global = stream.cookie.original;
    std::fclose(stream.replacement);
    stream.replacement = nullptr;
}
}  // namespace

AnsiOutputGuard::AnsiOutputGuard() : impl_(std::make_unique<Impl>()) {
    const auto no_color = env("NO_COLOR");
    const auto force_color = env("FORCE_COLOR");
    stdout_removal_ = ansi_removal(core::win::is_terminal("stdout"), no_color, force_color);
    stderr_removal_ = ansi_removal(core::win::is_terminal("stderr"), no_color, force_color);
    // Both C++ streams are flushed before their buffers change, so earlier output leaves by the
    // old path.
    std::cout.flush();
    std::cerr.flush();
    if (stdout_removal_ != AnsiRemoval::none &&
        install(impl_->out, stdout, stdout_removal_, core::win::is_terminal("stdout"))) {
        impl_->cout_buf = std::cout.rdbuf(impl_->out.buffer.get());
    }
    // stderr is made unbuffered right after install, so each message appears at once and the line
    // buffering given to install does not last.
    if (stderr_removal_ != AnsiRemoval::none && install(impl_->err, stderr, stderr_removal_, true)) {
        std::setvbuf(impl_->err.replacement, nullptr, _IONBF, 0);
        impl_->cerr_buf = std::cerr.rdbuf(impl_->err.buffer.get());
        impl_->clog_buf = std::clog.rdbuf(impl_->err.buffer.get());
    }
}

AnsiOutputGuard::~AnsiOutputGuard() {
    std::cout.flush();
    std::cerr.flush();
    // The C++ buffers go back before uninstall closes the replacements their FileStreambufs write
    // into.
    if (impl_->cout_buf) std::cout.rdbuf(impl_->cout_buf);
    if (impl_->cerr_buf) std::cerr.rdbuf(impl_->cerr_buf);
    if (impl_->clog_buf) std::clog.rdbuf(impl_->clog_buf);
    uninstall(impl_->out, stdout);
    uninstall(impl_->err, stderr);
}

std::unique_ptr<AnsiOutputGuard> enable_ansi_handling() { return std::make_unique<AnsiOutputGuard>(); }

}  // namespace core::cmdline
