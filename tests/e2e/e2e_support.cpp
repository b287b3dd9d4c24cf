/*
 * Helpers for end-to-end tests. The build passes the paths of its programs in as macros, and the
 * other paths are derived from them. Text helpers turn paths into UTF-8 bytes, split and clean
 * program output and parse manifest times. run_on_terminal reuses run through script(1).
 */
#include "e2e_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include "Core/TextTools/strip.hpp"
#include "support/required_tool.hpp"

namespace e2e {

std::filesystem::path kelomanager_exe() { return KELO_KELOMANAGER_EXE; }

std::filesystem::path shipped_logging_config() { return KELO_SHIPPED_LOGGING_CONFIG; }

std::filesystem::path installer_exe() { return KELO_INSTALLER_EXE; }

std::filesystem::path plain_installer_exe() { return KELO_PLAIN_INSTALLER_EXE; }

std::filesystem::path binary_dir() { return KELO_BINARY_DIR; }

// This path has no ".exe" added, so callers resolve it through with_exe_suffix.
std::filesystem::path kelopack_exe() { return binary_dir() / "tools/kelopack/kelopack"; }

std::filesystem::path demo_tree() { return binary_dir() / "tools/kelopack/demo-tree"; }

std::filesystem::path demo_payload() { return kelomanager_exe().parent_path() / ".kelomanager/_velkor"; }

std::string utf8(const std::filesystem::path& path) {
    // u8string gives char8_t text, and its bytes are copied unchanged into a std::string.
    const auto text = path.u8string();
    return {text.begin(), text.end()};
}

std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::filesystem::path with_exe_suffix(const std::filesystem::path& program) {
    // The name as given wins if it exists. When neither name exists the given name is returned, so
    // a later failure reports the path the caller asked for.
    if (std::filesystem::exists(program)) return program;
    std::filesystem::path exe = program;
    exe += ".exe";
    return std::filesystem::exists(exe) ? exe : program;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // Empty text gives no lines. "a\n\nb" gives "a", "", "b", and "a\n" gives just "a".
    while (start < text.size()) {
        const auto nl = text.find('\n', start);
        if (nl == std::string::npos) {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return result;
}

RunResult run_on_terminal(const std::string& command_line, const RunOptions& options) {
    // With script's -q, -e and -c, the typescript goes to /dev/null and the exit status is the
    // command's own.
    return run(test_support::check_tool("script").path, {"script", "-qec", command_line, "/dev/null"}, options);
}

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string read_text(const std::filesystem::path& path) {
    // Binary mode keeps CR bytes on Windows. A file that cannot be opened yields no bytes, so the
    // result is empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Closing first makes any error from writing out the buffer set the fail state before it is
    // checked.
    if (!out) throw std::runtime_error("cannot write " + utf8(path));
}

std::vector<std::string> visible_lines(const std::string& out) {
    std::vector<std::string> shown;
    for (auto& line : lines(core::texttools::strip_ansi(out))) {
        const auto cr = line.rfind('\r');
        // Only the text after the last carriage return stays, as a terminal would show it:
        // "10%\r50%" becomes "50%".
        if (cr != std::string::npos) line = line.substr(cr + 1);
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        shown.push_back(line);
    }
    return shown;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::int64_t manifest_time_us(const std::string& text) {
    static const std::regex form(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)(?:\.(\d{6}))?([+-])(\d\d):(\d\d))");
    std::smatch m;
    if (!std::regex_match(text, m, form)) {
        ADD_FAILURE() << "not a manifest time: " << text;
        return 0;
    }
    using namespace std::chrono;
    // s counts the seconds of the wall-clock time as if it were UTC. The offset is then taken
    // away, so a time ending "+02:00" loses 7200 seconds.
    const sys_days day = year(std::stoi(m[1])) / std::stoi(m[2]) / std::stoi(m[3]);
    const std::int64_t s = duration_cast<seconds>(day.time_since_epoch()).count() + std::stoi(m[4]) * 3600 +
                           std::stoi(m[5]) * 60 + std::stoi(m[6]);
    const int offset = (std::stoi(m[9]) * 3600 + std::stoi(m[10]) * 60) * (m[8] == "-" ? -1 : 1);
    // The fraction has exactly six digits, so its value is already in microseconds. When there is
    // no fraction it counts as 0.
    return (s - offset) * 1000000 + (m[7].matched ? std::stoi(m[7]) : 0);
}

}  // namespace e2e
