#pragma once
// Runs a built program as a user would and captures what it does.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int status = -1;  ///< exit status; 128 + signal number when killed by a signal
    /// Everything written to standard output and standard error. On Windows a CR before
    /// LF is dropped, so that tests compare the same text on every platform.
    std::string out;
    std::string err;
};

struct RunOptions {
    /// Variables set (or, with std::nullopt, removed) on top of the test's environment.
    std::map<std::string, std::optional<std::string>> env;
    std::optional<std::filesystem::path> cwd;
    std::string stdin_text;  ///< fed to standard input, which is then closed
};

/// Runs `program` with `args` (argv[0] is the program path), waits for it, returns its outputs.
/// Arguments, variables and the working directory are UTF-8 text.
RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const RunOptions& options = {});

/// Whether the tests run on a POSIX system (false on Windows).
bool is_posix();

/// The manager as laid out by the build.
std::filesystem::path kelomanager_exe();

/// A fresh empty directory under the system's temporary directory, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// A path as UTF-8 text (path::string() uses the ANSI code page on Windows).
std::string utf8(const std::filesystem::path& path);

/// The path named by UTF-8 text.
std::filesystem::path path_from_utf8(const std::string& text);

/// `program`, or on Windows the same name with ".exe" when only that exists.
std::filesystem::path with_exe_suffix(const std::filesystem::path& program);

/// Splits text into lines at "\n" (a final "\n" gives no empty last line).
std::vector<std::string> lines(const std::string& text);

}  // namespace e2e
