/*
 * Starts child programs for the end-to-end tests and manages their environment, pipes and exit
 * status on POSIX systems. Each child gets an environment built from the current one, then the
 * isolated home and XDG folders, then the run's own overrides. `run` feeds stdin and collects
 * stdout and stderr through one `poll` loop until both outputs close, then reaps the child.
 * `Background` keeps the output pipes in its `State`, so callers can wait for text, send signals
 * and finally `wait`; its destructor kills a child that was never waited for.
 * `mount_small_filesystem` enters a private mount namespace and mounts a size-limited tmpfs,
 * returning an empty string on success and a message otherwise.
 */
#include "e2e_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

// The process's own variables, walked by `build_environment` as the starting point of every
// child's environment.
extern char** environ;

namespace e2e {
// Not file-local: Background::State, a class of the header, holds two.
namespace detail {

// `O_CLOEXEC` keeps both ends out of any program the child executes; `dup2` makes copies without
// that flag, so only the child's descriptors 0, 1 and 2 survive `execve`.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() { close_all(); }
    // Idempotent: a closed end is stored as -1, which the poll loops use to tell an open stream
    // from a finished one.
    void close_end(int i) {
        if (fds[i] >= 0) ::close(fds[i]);
        fds[i] = -1;
    }
    void close_all() {
        close_end(0);
        close_end(1);
    }
};

}  // namespace detail

namespace {

using detail::Pipe;

// Layers win in order: inherited variables, then the isolated folders, then `options.env`, where
// an empty optional removes the name. The map collapses duplicates, and the result is sorted by
// name.
std::vector<std::string> build_environment(const RunOptions& options) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        // Splits at the first '=', so values may contain '=': "A=b=c" gives name "A" and value
        // "b=c"; entries without '=' are dropped.
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : isolated_user_folders()) vars[name] = value;
    for (const auto& [name, value] : options.env) {
        if (value)
            vars[name] = *value;
        else
            vars.erase(name);
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : vars) result.push_back(name + "=" + value);
    return result;
}

}  // namespace

bool is_posix() { return true; }

// Both statics are built once, on the first call, and the temporary root lives until the process
// ends, so every child of the run shares one fake home.
const std::map<std::string, std::string>& isolated_user_folders() {
    static const test_support::TempDir root;
    static const std::map<std::string, std::string> folders = [] {
        const std::string home = utf8(root / "home");
        std::map<std::string, std::string> vars{{"HOME", home},
                                                {"XDG_CONFIG_HOME", home + "/.config"},
                                                {"XDG_DATA_HOME", home + "/.local/share"},
                                                {"XDG_STATE_HOME", home + "/.local/state"},
                                                {"XDG_CACHE_HOME", home + "/.cache"},
                                                {"XDG_CONFIG_DIRS", utf8(root / "etc/xdg")},
                                                {"XDG_DATA_DIRS", utf8(root / "usr/share")}};
        // Only the home directory is created; the XDG paths under it and the config and data dirs
        // are set but not made.
        std::filesystem::create_directories(root / "home");
        return vars;
    }();
    return folders;
}

RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args, const RunOptions& options) {
    Pipe in, out, err;
    std::vector<std::string> env_strings = build_environment(options);
    std::vector<char*> argv;
    // `execve` takes `char*`; all argument and environment arrays are built before `fork`, so the
    // child does nothing after forking but redirect, change directory and exec.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // `_exit` rather than `exit`, so the child never runs the parent's destructors or atexit
    // handlers.
    if (pid == 0) {
        ::dup2(in.fds[0], 0);
        ::dup2(out.fds[1], 1);
        ::dup2(err.fds[1], 2);
        // Status 126 marks a failed `chdir` and 127 a failed `execve`, as shells do.
        if (options.cwd && ::chdir(options.cwd->c_str()) != 0) ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent drops the child's ends, so reads see end-of-file once the child and its
    // descendants close their outputs.
    in.close_end(0);
    out.close_end(1);
    err.close_end(1);

    RunResult result;
    std::size_t written = 0;
    // With no input the child sees end-of-file on stdin at once.
    if (options.stdin_text.empty()) in.close_end(1);
    std::array<char, 65536> buffer{};
    // Writing stdin and reading both outputs in one loop keeps the child from blocking on a full
    // output pipe while the parent blocks on a full input pipe.
    while (out.fds[0] >= 0 || err.fds[0] >= 0) {
        std::vector<pollfd> fds;
        if (out.fds[0] >= 0) fds.push_back({out.fds[0], POLLIN, 0});
        if (err.fds[0] >= 0) fds.push_back({err.fds[0], POLLIN, 0});
        if (in.fds[1] >= 0) fds.push_back({in.fds[1], POLLOUT, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (const auto& p : fds) {
            // `revents` also reports hang-up and errors; a `read` of 0 or -1 then closes that end.
            if (!p.revents) continue;
            if (p.fd == in.fds[1]) {
                const auto n = ::write(p.fd, options.stdin_text.data() + written, options.stdin_text.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                // A failed write or the last byte written closes stdin, giving the child its
                // end-of-file.
                if (n < 0 || written == options.stdin_text.size()) in.close_end(1);
                continue;
            }
            const auto n = ::read(p.fd, buffer.data(), buffer.size());
            std::string& target = (p.fd == out.fds[0]) ? result.out : result.err;
            if (n > 0) {
                target.append(buffer.data(), static_cast<std::size_t>(n));
            } else {
                (p.fd == out.fds[0]) ? out.close_end(0) : err.close_end(0);
            }
        }
    }
    // Covers the case where both outputs closed while input was still pending.
    in.close_end(1);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
    // A normal exit gives its code; death by a signal gives 128 plus its number, so SIGKILL (9)
    // reports 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

struct Background::State {
    pid_t pid = -1;
    detail::Pipe out, err;
    RunResult result;

    // Reads what is there (waiting for something); false when both outputs are closed.
    bool read_some() {
        std::vector<pollfd> fds;
        if (out.fds[0] >= 0) fds.push_back({out.fds[0], POLLIN, 0});
        if (err.fds[0] >= 0) fds.push_back({err.fds[0], POLLIN, 0});
        if (fds.empty()) return false;
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            // An interrupted `poll` counts as progress, so callers simply loop again.
            if (errno == EINTR) return true;
            throw std::runtime_error("poll failed");
        }
        std::array<char, 65536> buffer{};
        for (const auto& p : fds) {
            if (!p.revents) continue;
            const bool is_out = p.fd == out.fds[0];
            const auto n = ::read(p.fd, buffer.data(), buffer.size());
            if (n > 0)
                (is_out ? result.out : result.err).append(buffer.data(), static_cast<std::size_t>(n));
            else
                (is_out ? out : err).close_end(0);
        }
        return true;
    }
};

bool Background::supported() { return true; }

// `state_` exists before `fork`, so the child can redirect onto its pipes. The local stdin pipe is
// destroyed when the constructor returns, so the child reads end-of-file at once.
Background::Background(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const RunOptions& options)
    : state_(std::make_unique<State>()) {
    Pipe in;
    std::vector<std::string> env_strings = build_environment(options);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in.fds[0], 0);
        ::dup2(state_->out.fds[1], 1);
        ::dup2(state_->err.fds[1], 2);
        if (options.cwd && ::chdir(options.cwd->c_str()) != 0) ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // Only the parent reaches this point; a positive `pid` means the child still has to be reaped.
    state_->pid = pid;
    state_->out.close_end(1);
    state_->err.close_end(1);
}

// Runs only if `wait` was never called, since `wait` sets `pid` to -1.
Background::~Background() {
    if (state_->pid > 0) {
        ::kill(state_->pid, SIGKILL);
        int wstatus = 0;
        while (::waitpid(state_->pid, &wstatus, 0) < 0 && errno == EINTR) {}
    }
}

// Only stdout is searched. Returns false when both outputs close before the text appears.
bool Background::wait_for_output(const std::string& text) {
    while (state_->result.out.find(text) == std::string::npos)
        if (!state_->read_some()) return false;
    return true;
}

void Background::interrupt(Ending how) {
    // `terminate` maps to SIGTERM, `hang_up` to SIGHUP, anything else to SIGINT.
    const int signo = how == Ending::terminate ? SIGTERM : how == Ending::hang_up ? SIGHUP : SIGINT;
    if (state_->pid > 0) ::kill(state_->pid, signo);
}

// Drains both outputs to end-of-file before reaping, so nothing the child wrote is lost.
RunResult Background::wait() {
    while (state_->read_some()) {}
    int wstatus = 0;
    while (::waitpid(state_->pid, &wstatus, 0) < 0 && errno == EINTR) {}
    state_->pid = -1;
    state_->result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return state_->result;
}

namespace {
// False when the file cannot be opened or the write fails.
bool write_proc_file(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}
}  // namespace

// Tries a plain mount namespace first, which needs the right to mount, and falls back to a user
// namespace plus a mount namespace.
std::string mount_small_filesystem(const std::filesystem::path& dir, std::uint64_t bytes) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the right to mount, a user namespace of one's own gives it there (where the
        // system allows such namespaces); the user keeps its own ids.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no right to make a mount namespace: ") + std::strerror(errno);
        // "deny" is written before `gid_map`, and each id maps only to itself, e.g. "1000 1000
        // 1\n".
        if (!write_proc_file("/proc/self/setgroups", "deny") ||
            !write_proc_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
            !write_proc_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
            return "cannot map the user into its own namespace";
    }
    // Nothing mounted here may reach the system's other processes.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    // The limit is in bytes, e.g. 1048576 gives "size=1048576".
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return {};
}

// `MNT_DETACH` detaches even a busy mount; the result is ignored.
void unmount(const std::filesystem::path& dir) { ::umount2(dir.c_str(), MNT_DETACH); }

}  // namespace e2e
