#pragma once
// One output channel of echo: where its chunks go, what goes in front of a new line, and the
// lock that keeps the chunks of one echo call together.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "velkor/detail/vq/echo_indent.hpp"

namespace vq {

/// Writes one chunk exactly as received.
using ChunkPrinter = std::function<void(std::string_view chunk)>;

/// Writes the chunk to the process's current standard output and flushes at once; a failed
/// write throws std::system_error.
void print_to_stdout(std::string_view chunk);

class EchoState {
public:
    /// `prefix_source` must outlive the state (the per-thread states use `echo_indent()`).
    EchoState(const PrefixSource& prefix_source, ChunkPrinter printer);

    /// The prefix source's text form when it is truthy, else the empty text.
    std::string prefix() const;
    /// Whether standard output is taken as a terminal ("VQ_STDOUT_IS_TERMINAL" first).
    bool is_terminal() const;
    /// The output width ("VQ_STDOUT_WIDTH" while the variable above is true, else the console's).
    std::int64_t columns() const;

    /// Held while one echo call writes its chunks; not recursive.
    std::mutex& mutex() { return mutex_; }
    /// Checks the chunk (no inner line feed) and hands it to the printer.
    void print_line_chunk(std::string_view chunk);

    /// Whether the next chunk begins a new output line and so gets the prefix.
    bool indent_next_line() const { return indent_next_line_; }
    void set_indent_next_line(bool value) { indent_next_line_ = value; }

private:
    const PrefixSource* prefix_source_;
    ChunkPrinter printer_;
    std::mutex mutex_;
    bool indent_next_line_ = true;
};

/// The calling thread's state, made on first use with `echo_indent()` as prefix source and
/// `print_to_stdout` as printer; it lives as long as the thread.
EchoState& get_thread_local_echo_state();

/// Chooses the channel of an echo call.
using GetEchoStateFunction = std::function<EchoState&()>;

}  // namespace vq
