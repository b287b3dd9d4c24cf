// Times file_hash against `xxhsum -H1` on one file (used by hash_bench.sh).
//
//   hash_bench hash FILE...           prints "<xxh64>  <file>" for each file, as xxhsum does
//   hash_bench compare RUNS FILE      runs both as child processes, alternately, RUNS times each
//
// Both sides are whole processes measured the same way: wall time and CPU time (user + system,
// from wait4), best of the runs. CPU time is the steadier figure on a shared, loaded machine.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "Core/FileTools/file_hash.hpp"
#include "Platform/Dirs/executable_path.hpp"

namespace {

struct Timing {
    double wall = std::numeric_limits<double>::max();
    double cpu = std::numeric_limits<double>::max();
};

double seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; }

// Runs argv with its output discarded and keeps the best wall and CPU time in `best`.
void run_once(const std::vector<std::string>& args, Timing& best) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, seconds(usage.ru_utime) + seconds(usage.ru_stime));
}

int compare(int runs, const std::string& file) {
    const std::string self = platform::dirs::running_executable_path().value().string();
    Timing ours;
    Timing theirs;
    for (int i = 0; i < runs; ++i) {
        run_once({self, "hash", file}, ours);
        run_once({"xxhsum", "-H1", file}, theirs);
    }
    std::printf("  file_hash (xxh64): wall %7.1f ms   cpu %7.1f ms\n", ours.wall * 1e3, ours.cpu * 1e3);
    std::printf("  xxhsum -H1:        wall %7.1f ms   cpu %7.1f ms\n", theirs.wall * 1e3, theirs.cpu * 1e3);
    std::printf("  ratio file_hash / xxhsum: wall %.3f   cpu %.3f\n", ours.wall / theirs.wall, ours.cpu / theirs.cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "hash") {
            for (int i = 2; i < argc; ++i) {
                std::printf("%s  %s\n", core::filetools::file_hash(argv[i]).c_str(), argv[i]);
            }
            return 0;
        }
        if (mode == "compare" && argc == 4) return compare(std::atoi(argv[2]), argv[3]);
        std::fprintf(stderr, "usage: hash_bench hash FILE... | hash_bench compare RUNS FILE\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hash_bench: %s\n", e.what());
        return 1;
    }
}
