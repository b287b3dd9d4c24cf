#pragma once
// Runs a built program as a user would and captures what it does.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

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

/// Home, configuration, data, state and cache folders of this test process's own, empty, as
/// environment variables (POSIX: HOME and the XDG variables; nothing on Windows, whose folders
/// come from the system, and whose test prefix is made fresh for each build). Every program a
/// test starts sees them, so that no file of the user who runs the tests (a logging
/// configuration in ~/.kelomanager/, say) changes what it does; RunOptions::env overrides them.
const std::map<std::string, std::string>& isolated_user_folders();

/// Runs `program` with `args` (argv[0] is the program path), waits for it, returns its outputs.
/// Arguments, variables and the working directory are UTF-8 text.
RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const RunOptions& options = {});

/// Whether the tests run on a POSIX system (false on Windows).
bool is_posix();

/// Runs the POSIX shell command line `command_line` on a pseudo-terminal made by script(1);
/// `out` is what the terminal showed (the program's standard output and standard error, each
/// line ended with CR LF). Only where script(1) is: the test requires it first, with
/// KELO_REQUIRE_TOOL("script").
RunResult run_on_terminal(const std::string& command_line, const RunOptions& options = {});

/// `text` as one word of a POSIX shell command line.
std::string shell_quoted(const std::string& text);

/// The manager as laid out by the build, without the logging configuration beside it.
std::filesystem::path kelomanager_exe();

/// The logging configuration the build ships beside the manager (build/dist/kelomanager/).
std::filesystem::path shipped_logging_config();

/// The one-file installer the build packs (build/dist/install-kelomanager).
std::filesystem::path installer_exe();

/// The plain installer program of the build, beside its source-tree layout (bin/_velkor/).
std::filesystem::path plain_installer_exe();

/// The build's tree.
std::filesystem::path binary_dir();

/// The release tool of the build (run it through with_exe_suffix()).
std::filesystem::path kelopack_exe();

/// The tree of files the build packs into the demo payload.
std::filesystem::path demo_tree();

/// The demo payload the build lays out beside the manager.
std::filesystem::path demo_payload();

/// The tests' own temporary directory, removed with its contents.
using test_support::TempDir;

/// A path as UTF-8 text (path::string() uses the ANSI code page on Windows).
std::string utf8(const std::filesystem::path& path);

/// The bytes of a file; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);

/// Replaces a file's bytes with `text`, making its folders first; throws when that fails.
void write_text(const std::filesystem::path& path, const std::string& text);

/// The path named by UTF-8 text.
std::filesystem::path path_from_utf8(const std::string& text);

/// `program`, or on Windows the same name with ".exe" when only that exists.
std::filesystem::path with_exe_suffix(const std::filesystem::path& program);

/// Splits text into lines at "\n" (a final "\n" gives no empty last line).
std::vector<std::string> lines(const std::string& text);

/// The lines a user reads in a program's output: styles removed, of a line that carriage
/// returns rewrote only its last state, blank lines left out.
std::vector<std::string> visible_lines(const std::string& out);

/// Lines as one text, each ended with "\n".
std::string joined(const std::vector<std::string>& lines);

/// Microseconds since the epoch of a manifest time "YYYY-MM-DD HH:MM:SS[.ffffff]+HH:MM"; fails
/// the test for another form.
std::int64_t manifest_time_us(const std::string& text);

/// A program started in the background, so that a test can act while it runs. Its standard
/// input is empty; its outputs are collected as they come.
class Background {
public:
    /// Whether this system starts programs so and can send them a user break (POSIX only: a
    /// Windows console event cannot reach a program whose outputs are pipes).
    static bool supported();
    /// Starts `program` as run() does; throws std::runtime_error where not supported().
    Background(const std::filesystem::path& program, const std::vector<std::string>& args,
               const RunOptions& options = {});
    /// Ends a program still running, and waits for it.
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    /// Reads the outputs until standard output holds `text` (true) or the program has closed
    /// it (false).
    bool wait_for_output(const std::string& text);
    /// How a running program is told to end.
    enum class Ending {
        user_break,  ///< Ctrl+C (SIGINT)
        terminate,   ///< kill's default (SIGTERM)
        hang_up,     ///< its terminal closed (SIGHUP)
    };
    /// Sends the user break that Ctrl+C sends, or another request to end.
    void interrupt(Ending how = Ending::user_break);
    /// Reads the rest of the outputs and waits for the program to end.
    RunResult wait();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Mounts a file system of `bytes` bytes on the empty directory `dir`, seen only by this test
/// process and the programs it starts (a mount namespace of its own, entered for good). Returns
/// an empty text when mounted, else why it cannot be (no right to mount, Windows).
std::string mount_small_filesystem(const std::filesystem::path& dir, std::uint64_t bytes);

/// Unmounts what mount_small_filesystem() mounted on `dir`.
void unmount(const std::filesystem::path& dir);

}  // namespace e2e
