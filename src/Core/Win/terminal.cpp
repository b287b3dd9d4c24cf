/*
 * Works out the terminal size from COLUMNS and LINES and from the size the console reports, and
 * answers is_terminal through the current console_api(). current_size asks the platform only when
 * at least one of the two variables is not a positive integer. resolve_terminal_size then picks
 * each dimension on its own: the variable, else the reported value, else 80 or 24.
 */
#include "Core/Win/terminal.hpp"

#include <charconv>
#include <cstdlib>

namespace core::win {

namespace {

// A positive integer (surrounding blanks and a "+" allowed), or 0.
int positive_int(std::optional<std::string_view> text) {
    // An unset variable gives 0, which callers treat as unusable.
    if (!text) return 0;
    std::string_view s = *text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // One "+" is stripped, since std::from_chars does not accept a leading plus. " +90 " thus
    // becomes "90".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing text such as "90x", overflow and empty text all give 0. A negative number such as
    // "-3" parses, but the next line turns it into 0.
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return 0;
    return v > 0 ? v : 0;
}

std::optional<std::string_view> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string_view(v);
}

TerminalSize current_size() {
    const auto columns = env("COLUMNS");
    const auto lines = env("LINES");
    std::optional<TerminalSize> reported;
    // The console is not queried when both variables are usable.
    if (positive_int(columns) == 0 || positive_int(lines) == 0) reported = console_api().terminal_size();
    return resolve_terminal_size(columns, lines, reported);
}

}  // namespace

TerminalSize resolve_terminal_size(std::optional<std::string_view> columns_env,
                                   std::optional<std::string_view> lines_env, std::optional<TerminalSize> reported) {
    TerminalSize size{positive_int(columns_env), positive_int(lines_env)};
    // No report at all counts as 80 by 24.
    const TerminalSize platform = reported.value_or(TerminalSize{80, 24});
    // Example: COLUMNS "100", LINES unset, reported 120 by 40, gives 100 by 40. A reported 0 falls
    // back to 80 or 24 for that dimension alone.
    if (size.columns == 0) size.columns = platform.columns > 0 ? platform.columns : 80;
    if (size.lines == 0) size.lines = platform.lines > 0 ? platform.lines : 24;
    return size;
}

int width() { return current_size().columns; }

int height() { return current_size().lines; }

bool is_terminal(std::string_view stream_name) { return console_api().is_terminal(stream_info(stream_name)); }

}  // namespace core::win
