/*
 * Windows counterpart of the same test-support functions. `run` quotes the arguments into one
 * UTF-16 command line, builds a sorted environment block and starts the program with
 * `CreateProcessW` on inheritable pipe handles. Stdout is read on the calling thread while one
 * thread reads stderr and another writes stdin; then the process is waited for, and its exit code
 * and CR-stripped output are returned. No user folders are isolated, `Background::supported` is
 * false and its constructor throws, and mounting only returns a message.
 */
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// Two calls: the first gets the UTF-16 length, the second converts. Empty input returns early, and
// a non-positive length throws.
std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) throw std::runtime_error("not UTF-8: " + text);
    std::wstring result(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n);
    return result;
}

// Reads `GetLastError` at once, so it must be called right after the failing Win32 call.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " failed (error " + std::to_string(::GetLastError()) + ")");
}

// Single owner of a Win32 handle; both null and `INVALID_HANDLE_VALUE` count as empty, and `reset`
// leaves null.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    void reset() {
        if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// One anonymous pipe; only the child's end is inheritable.
struct Pipe {
    Handle read, write;
    // Both ends are created inheritable, then the parent's end loses the flag. Otherwise the child
    // would hold a copy of it, and the pipe would never report its end.
    explicit Pipe(bool child_reads) {
        SECURITY_ATTRIBUTES sa{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
        if (!::CreatePipe(read.out(), write.out(), &sa, 0)) fail("CreatePipe");
        HANDLE parent_end = child_reads ? write.get() : read.get();
        if (!::SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0)) fail("SetHandleInformation");
    }
};

// The quoting that the C run-time's argument parser (and CommandLineToArgvW) undoes.
std::wstring quote_argument(const std::wstring& arg) {
    // An argument without blanks or quotes passes unchanged; an empty one becomes "". Only
    // backslashes before a quote or the closing quote are doubled: `C:\my dir\` becomes `"C:\my
    // dir\\"`, and `a\"b` becomes `"a\\\"b"`.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    // No loop condition: the loop ends only at the end-of-argument check, after the trailing
    // backslashes are doubled.
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        quoted.push_back(*it);
    }
    quoted.push_back(L'"');
    return quoted;
}

// Windows compares variable names without regard to case and expects the block sorted that way.
struct NameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
    }
};

// The map with `NameLess` merges "Path" and "PATH" into one entry. The block is "name=value\0" per
// variable plus a final '\0', e.g. "A=1\0B=2\0\0".
std::wstring build_environment(const RunOptions& options) {
    std::map<std::wstring, std::wstring, NameLess> vars;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
            const std::wstring text = entry;
            // Entries such as "=C:=C:\dir" keep per-drive directories; their names begin with '='.
            const auto eq = text.find(L'=', 1);
            if (eq != std::wstring::npos) vars[text.substr(0, eq)] = text.substr(eq + 1);
        }
        ::FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : options.env) {
        if (value)
            vars[widen(name)] = widen(*value);
        else
            vars.erase(widen(name));
    }
    std::wstring block;
    for (const auto& [name, value] : vars) {
        block += name + L"=" + value;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// Stops when `ReadFile` fails, as on a broken pipe once every writer has closed, or returns no
// bytes.
void read_all(HANDLE pipe, std::string& target) {
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) target.append(buffer, n);
}

// Text-mode streams on Windows write "\r\n"; the tests compare the text itself.
std::string drop_cr_before_lf(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb\r" becomes "a\nb\r".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result.push_back(text[i]);
    }
    return result;
}

}  // namespace

bool is_posix() { return false; }

const std::map<std::string, std::string>& isolated_user_folders() {
    static const std::map<std::string, std::string> none;
    return none;
}

RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args, const RunOptions& options) {
    // `in` gives its read end to the child; `out` and `err` give their write ends.
    Pipe in(true), out(false), err(false);

    // `args` includes the program name as its first element; the arguments are joined with single
    // spaces.
    std::wstring command_line;
    for (const auto& a : args) {
        if (!command_line.empty()) command_line.push_back(L' ');
        command_line += quote_argument(widen(a));
    }
    std::wstring environment = build_environment(options);
    // An empty string becomes a null directory below, so the child starts in the parent's
    // directory.
    const std::wstring cwd = options.cwd ? options.cwd->wstring() : std::wstring();

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read.get();
    startup.hStdOutput = out.write.get();
    startup.hStdError = err.write.get();
    PROCESS_INFORMATION info{};
    // Inheritance must be on for the std handles to reach the child. The block is UTF-16, hence
    // `CREATE_UNICODE_ENVIRONMENT`, and `CreateProcessW` needs a writable command line.
    if (!::CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, environment.data(), cwd.empty() ? nullptr : cwd.c_str(), &startup,
                          &info)) {
        fail("CreateProcessW " + program.string());
    }
    Handle process(info.hProcess);
    Handle thread(info.hThread);
    // Only the child may hold its ends now, so that the reads end when it exits.
    in.read.reset();
    out.write.reset();
    err.write.reset();

    RunResult result;
    // Three readers and writers run at once, so no pipe fills and stalls the child. The lambdas
    // capture by reference and are joined before `result` is used.
    std::thread err_reader([&] { read_all(err.read.get(), result.err); });
    std::thread in_writer([&] {
        std::size_t written = 0;
        while (written < options.stdin_text.size()) {
            DWORD n = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(options.stdin_text.size() - written, 65536));
            if (!::WriteFile(in.write.get(), options.stdin_text.data() + written, chunk, &n, nullptr)) break;
            written += n;
        }
        // Closing the write end, after all input or a failed write, gives the child its
        // end-of-file.
        in.write.reset();
    });
    read_all(out.read.get(), result.out);
    err_reader.join();
    in_writer.join();

    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    // The exit code is an unsigned `DWORD` reinterpreted as `int`.
    result.status = static_cast<int>(code);
    result.out = drop_cr_before_lf(result.out);
    result.err = drop_cr_before_lf(result.err);
    return result;
}

struct Background::State {};

bool Background::supported() { return false; }

// Never starts a program; callers check `supported` first.
Background::Background(const std::filesystem::path&, const std::vector<std::string>&, const RunOptions&) {
    throw std::runtime_error("programs are not started in the background on Windows");
}

Background::~Background() = default;
bool Background::wait_for_output(const std::string&) { return false; }
void Background::interrupt(Ending) {}
RunResult Background::wait() { return {}; }

std::string mount_small_filesystem(const std::filesystem::path&, std::uint64_t) {
    return "a test cannot mount a file system of its own on Windows";
}

void unmount(const std::filesystem::path&) {}

}  // namespace e2e
