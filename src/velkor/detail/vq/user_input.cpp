/*
 * Reads answers from standard input or a test stream, and asks questions through echo.
 * read_stdin_line reads bytes up to LF. read_input_line wraps it with echo turned off for hidden
 * input on the real standard input. read_answer prints the forced prompt, reads, and marks the
 * next line for indentation. ask_user repeats read_answer until the answer is valid; EndOfInput is
 * the only way out without one.
 */
#include "velkor/detail/vq/user_input.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Platform/Os/terminal.hpp"
#include "velkor/detail/vq/echo.hpp"
#include "velkor/detail/vq/echo_state.hpp"

namespace vq {

namespace {

std::FILE*& input_override() {
    // Null means the process's standard input; the one static is shared by all threads.
    static std::FILE* stream = nullptr;
    return stream;
}

}  // namespace

void set_input_stream_for_tests(std::FILE* stream) { input_override() = stream; }

bool detail::reading_stdin() { return input_override() == nullptr; }

std::string detail::read_stdin_line() {
    std::FILE* in = input_override() ? input_override() : stdin;
    std::string line;
    bool got_any = false;
    // Reads byte by byte up to LF, which is consumed but not kept.
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        got_any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    // Only end of input with no bytes at all throws; a lone "\n" gives an empty line, and a last
    // line without LF is returned.
    if (!got_any) throw EndOfInput();
    // Removes one CR, so CR LF endings give the same line as LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string read_input_line(bool hide_input) {
    // Visible input or a test stream is read directly, without touching the terminal.
    if (!hide_input || !detail::reading_stdin()) return detail::read_stdin_line();
    std::string line;
    bool hidden = false;
    {
        // The guard restores echo when the block ends, including when the read throws.
        const platform::os::StdinEchoOff guard;
        // The guard may not take effect, for example when standard input is no terminal; then no
        // extra line end is printed.
        hidden = guard.active();
        line = detail::read_stdin_line();
    }
    // The Enter that ended the hidden line was not shown either.
    if (hidden) get_thread_local_echo_state().print_line_chunk("\n");
    return line;
}

namespace {

std::string read_answer(const std::string& prompt, const Style& style, bool password) {
    // force shows the prompt in quiet mode too; an empty end keeps the cursor on the prompt line.
    echo(platform::Value(prompt), EchoOptions{.end = "", .force = true, .style = style});
    std::string line = read_input_line(password);
    // The user's Enter ended the prompt's line.
    get_thread_local_echo_state().set_indent_next_line(true);
    return line;
}

}  // namespace

std::string user_input(const std::string& message, const Style& style, bool password) {
    return read_answer(message + ": ", style, password);
}

bool ask_user(const std::string& message, std::optional<bool> default_answer) {
    // The capital letter marks the default answer.
    const char* choices = !default_answer ? "y/n" : *default_answer ? "Y/n" : "y/N";
    const std::string prompt = message + " (" + core::cmdline::dark_yellow(platform::Value(choices)) + "): ";
    while (true) {
        std::string answer = read_answer(prompt, default_style(), false);
        // Lower-cased before comparing, so "Y" counts as yes; blanks are kept, so " y" matches
        // nothing.
        std::transform(answer.begin(), answer.end(), answer.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (answer == "y") return true;
        if (answer == "n") return false;
        // An empty answer with no default falls through and the question is asked again.
        if (answer.empty() && default_answer) return *default_answer;
    }
}

}  // namespace vq
