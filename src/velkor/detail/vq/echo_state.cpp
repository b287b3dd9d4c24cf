/*
 * Implements the echo channel. Each chunk is checked for inner line feeds and then handed to the
 * state's printer, which by default writes to standard output and flushes every chunk. Each thread
 * gets its own default channel, with echo_indent() as its prefix source.
 */
#include "velkor/detail/vq/echo_state.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "velkor/detail/vq/line_chunks.hpp"
#include "velkor/detail/vq/terminal_detection.hpp"

namespace vq {

void print_to_stdout(std::string_view chunk) {
    // An empty chunk skips the write but is still flushed; a short write raises std::system_error
    // carrying errno.
    if (!chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size()) {
        throw std::system_error(errno, std::generic_category(), "writing to standard output");
    }
    if (std::fflush(stdout) != 0) {
        throw std::system_error(errno, std::generic_category(), "writing to standard output");
    }
}

EchoState::EchoState(const PrefixSource& prefix_source, ChunkPrinter printer)
    : prefix_source_(&prefix_source), printer_(std::move(printer)) {}

std::string EchoState::prefix() const { return prefix_source_->truthy() ? prefix_source_->str() : std::string(); }

bool EchoState::is_terminal() const { return stdout_is_terminal(); }

std::int64_t EchoState::columns() const { return stdout_columns(); }

void EchoState::print_line_chunk(std::string_view chunk) {
    check_line_chunk(chunk);
    printer_(chunk);
}

EchoState& get_thread_local_echo_state() {
    // Created on the first call in each thread, so every thread keeps its own indent_next_line
    // flag and its own mutex.
    thread_local EchoState state(echo_indent(), print_to_stdout);
    return state;
}

}  // namespace vq
