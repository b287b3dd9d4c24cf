#include "velkor/detail/vq/echo.hpp"

#include "Core/App/confidential.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "velkor/detail/vq/line_chunks.hpp"
#include "velkor/detail/vq/warnings.hpp"

namespace vq {
namespace {

// The library installs its warning printer when it is initialised; this is the unit that every
// program using the library links.
[[maybe_unused]] const bool WARNING_PRINTER_INSTALLED = (install_warning_printer(), true);

}  // namespace

void write_line_chunk(EchoState& state, std::string_view chunk, const Style& style) {
    std::string text;
    if (state.indent_next_line()) text = state.prefix();
    text.append(chunk);
    state.set_indent_next_line(!text.empty() && (text.back() == '\n' || text.back() == '\r'));
    if (style) {
        // The final line feed stays outside the style's codes, so a styled line never carries
        // its reset onto the next line; a CR before it stays inside.
        const bool has_lf = !text.empty() && text.back() == '\n';
        if (has_lf) text.pop_back();
        text = style(platform::Value(std::move(text)));
        if (has_lf) text.push_back('\n');
    }
    state.print_line_chunk(text);
}

void echo(const std::vector<platform::Value>& values, const EchoOptions& options) {
    if (core::cmdline::debug_ctx().quiet() && !options.force) return;
    const GetEchoStateFunction get_state =
        options.get_echo_state ? options.get_echo_state : GetEchoStateFunction(get_thread_local_echo_state);

    const platform::Value masked = core::app::hide_confidential(platform::Value(platform::List(values)));
    const std::string sep = options.sep.value_or(" ");
    std::string text;
    bool first = true;
    for (const platform::Value& value : masked.items()) {
        if (!first) text += sep;
        text += value.str();
        first = false;
    }
    text += options.end.value_or("\n");

    EchoState& state = get_state();
    const std::vector<std::string_view> chunks = split_line_chunks(text);
    if (chunks.empty()) return;
    const std::lock_guard lock(state.mutex());
    for (const std::string_view chunk : chunks) write_line_chunk(state, expand_tabs(chunk), options.style);
}

void echo(const platform::Value& value, const EchoOptions& options) {
    echo(std::vector<platform::Value>{value}, options);
}

void echo_output(const platform::Value& output, const Style& style, EchoOptions options) {
    const EchoIndentGuard deeper = echo_indent().scope();
    options.style = style;
    echo(output, options);
}

void echo_output_lines(const std::vector<platform::Value>& lines, const Style& style, const EchoOptions& options) {
    for (const platform::Value& line : lines) echo_output(line, style, options);
}

}  // namespace vq
