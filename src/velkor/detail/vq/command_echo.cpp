/*
 * Renders tool actions as command-prompt commands passed to echo. Argument lists are styled
 * argument by argument and then quoted, and file writes become one echo redirection per line.
 * EchoCwd pairs a pushd with a popd at scope end, and quiet mode skips all of this output.
 */
#include "velkor/detail/vq/command_echo.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/TextTools/list2cmdline.hpp"
#include "Platform/Os/path_text.hpp"
#include "velkor/detail/vq/line_chunks.hpp"
#include "velkor/detail/vq/styled_args.hpp"

namespace vq {
namespace {

// The chunk without its line boundary.
std::string_view without_boundary(std::string_view chunk) {
    // The two-byte \r\n comes before \n and \r, so a CRLF ending is removed whole rather than
    // leaving a stray \r.
    static constexpr std::string_view BOUNDARIES[] = {"\r\n", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9", "\n",  "\r",
                                                      "\v",   "\f",       "\x1c",         "\x1d",         "\x1e"};
    for (const std::string_view boundary : BOUNDARIES) {
        if (chunk.ends_with(boundary)) return chunk.substr(0, chunk.size() - boundary.size());
    }
    return chunk;
}

// Binary mode keeps \r\n endings intact, so the chunk splitter sees the file's own boundaries.
std::string read_text_file(const std::filesystem::path& file_name) {
    std::ifstream in(file_name, std::ios::binary);
    if (!in)
        throw std::system_error(errno, std::generic_category(), "cannot read " + platform::os::path_to_utf8(file_name));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void echo_cmdline(const platform::List& args, const Style& style, EchoOptions options) {
    const platform::List shown = style ? style_args(args, style) : args;
    if (core::cmdline::debug_ctx().quiet()) return;
    // Each argument already carries its style, so the whole line is echoed unstyled; list2cmdline
    // quotes after styling, which puts the quotes outside the colour codes.
    options.style = nullptr;
    echo(platform::Value(core::texttools::list2cmdline(styled_args(shown))), options);
}

void echo_vq_call(const std::vector<std::string>& args, const Style& style, const EchoOptions& options) {
    echo_cmdline(platform::List(args.begin(), args.end()), style, options);
}

void echo_write_file(const std::filesystem::path& file_name, const std::optional<std::string>& contents, bool append,
                     const EchoOptions& options) {
    if (core::cmdline::debug_ctx().quiet()) return;
    const std::string text = contents ? *contents : read_text_file(file_name);
    // The file's present text is shown as if written anew, so its first line must use > even when
    // appending was asked for.
    if (!contents) append = false;
    const std::string name = platform::os::path_to_utf8(file_name);
    bool first = true;
    for (const std::string_view chunk : split_line_chunks(text)) {
        const std::string_view line = without_boundary(chunk);
        std::string command = line.empty() ? "echo." : "echo " + std::string(line);
        // For example, contents a\n\nb without append give echo a>, echo.>> and echo b>>.
        command += (first && !append) ? ">" : ">>";
        command += " " + name;
        echo(platform::Value(command), options);
        first = false;
    }
}

EchoCwd::EchoCwd(std::optional<std::filesystem::path> directory, EchoOptions options) : options_(std::move(options)) {
    if (!directory) return;
    echo_cmdline(style_scm_args({platform::Value("pushd"), platform::Value(*directory)}), nullptr, options_);
    // Recorded so that the destructor shows popd only when pushd was shown.
    shown_ = true;
}

EchoCwd::~EchoCwd() {
    if (!shown_) return;
    try {
        echo_cmdline(style_scm_args({platform::Value("popd")}), nullptr, options_);
    } catch (...) {
        // The output failed already; the scope's own error, if any, is the one to keep.
    }
}

}  // namespace vq
