#include "e2e_support.hpp"

#include <fstream>
#include <iterator>

#include "support/required_tool.hpp"

namespace e2e {

std::filesystem::path kelomanager_exe() { return KELO_KELOMANAGER_EXE; }

std::filesystem::path shipped_logging_config() { return KELO_SHIPPED_LOGGING_CONFIG; }

std::filesystem::path installer_exe() { return KELO_INSTALLER_EXE; }

std::filesystem::path plain_installer_exe() { return KELO_PLAIN_INSTALLER_EXE; }

std::string utf8(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return {text.begin(), text.end()};
}

std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::filesystem::path with_exe_suffix(const std::filesystem::path& program) {
    if (std::filesystem::exists(program)) return program;
    std::filesystem::path exe = program;
    exe += ".exe";
    return std::filesystem::exists(exe) ? exe : program;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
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
    return run(test_support::check_tool("script").path, {"script", "-qec", command_line, "/dev/null"}, options);
}

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace e2e
