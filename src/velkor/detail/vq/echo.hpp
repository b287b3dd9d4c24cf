#pragma once
// The one console output function. Every line the programs show goes through here: values are
// masked, joined, cut into line chunks, tab-expanded, indented per thread, styled and written.
#include <optional>
#include <string>
#include <vector>

#include "Platform/Value/value.hpp"
#include "velkor/detail/vq/echo_indent.hpp"
#include "velkor/detail/vq/echo_state.hpp"
#include "velkor/detail/vq/styles.hpp"

namespace vq {

/// Options of one echo call.
struct EchoOptions {
    /// Put between the values; nothing means one space.
    std::optional<std::string> sep{};
    /// Put after the last value; nothing means "\n".
    std::optional<std::string> end{};
    /// Write even in quiet mode.
    bool force = false;
    /// Applied to each chunk (its final "\n" left outside); an empty function writes unstyled.
    Style style = default_style();
    /// The channel; an empty function means the calling thread's state.
    GetEchoStateFunction get_echo_state{};
};

/// Writes the values' text forms (confidential values masked) joined by `sep` and followed by
/// `end`. Nothing is written in quiet mode unless forced, or when the text is empty. Each chunk
/// that begins an output line gets the state's prefix; the chunks of one call are written
/// under the state's mutex, each flushed at once. Stream errors propagate.
/// With no values the prefix and `end` are written.
void echo(const std::vector<platform::Value>& values = {}, const EchoOptions& options = {});
/// One value.
void echo(const platform::Value& value, const EchoOptions& options = {});

/// Echoes one value one indentation level deeper than the current one; `style` defaults to
/// none. The level is restored also when writing fails.
void echo_output(const platform::Value& output, const Style& style = nullptr, EchoOptions options = {});

/// `echo_output` of each element in order, passing the options on.
void echo_output_lines(const std::vector<platform::Value>& lines, const Style& style = nullptr,
                       const EchoOptions& options = {});

/// Writes one chunk (its tabs already expanded) on `state`: the prefix goes in front when a
/// line begins, `indent_next_line` follows the chunk's end (LF or CR), and the style encloses
/// everything but a final "\n". The caller holds the state's mutex.
void write_line_chunk(EchoState& state, std::string_view chunk, const Style& style);

}  // namespace vq
