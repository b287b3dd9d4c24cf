// Reading manifests and filling mappings, for manifest_bench.sh.
//
//   manifest_bench generate COUNT FILE [compact]
//       writes an archive manifest of COUNT files in the written form (four blanks of indentation),
//       or without white space; the same COUNT gives the same text
//   manifest_bench read FILE [RUNS]
//       reads the manifest file RUNS times; prints the best wall and processor times, the bytes
//       per second, and the memory one read holds and needs at its peak beyond the path texts
//   manifest_bench general FILE
//       the same text through the general reader (a tree of values, then the record), once
//   manifest_bench mapping
//       microseconds per key added to a platform::Mapping of 1,000 to 1,000,000 text keys
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Platform/Json/json_reader.hpp"
#include "Platform/Value/value.hpp"
#include "kelomanager/manifest_file.hpp"
#include "kelomanager/manifest_structure.hpp"

namespace {

// Processor time of the whole process, all its threads included; only the difference of two calls
// is used, as the time spent between them.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds on the steady clock since its own epoch, so only differences between two calls mean
// anything.
double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
long long status_bytes(const char* field) {
    // Scans for the first line that starts with `field`; the number after the colon is in kB,
    // hence the factor of 1024. stoll skips the blanks and stops at the unit, and the result is 0
    // if no line matches.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(line.find(':') + 1)) * 1024;
    return 0;
}

// Bytes malloc holds for the program: uordblks in the arena plus hblkhd in separately mapped
// blocks. Differences between two calls show what was allocated and kept in between.
std::size_t heap_bytes() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// With `compact` set, the newlines, the indentation and the blank after each colon are left out,
// so both forms hold the same values.
int generate(long count, const char* file, bool compact) {
    std::FILE* out = std::fopen(file, "wb");
    if (!out) return 1;
    const char* nl = compact ? "" : "\n";
    const auto pad = [&](int level) {
        return compact ? std::string() : std::string(4 * static_cast<std::size_t>(level), ' ');
    };
    const char* colon = compact ? ":" : ": ";
    // The doubled braces print literal braces in fmt. This writes the header values and leaves the
    // outer object open for the fields that follow.
    fmt::print(out,
               "{{{}{}\"app_name\"{}\"Ostrel\",{}{}\"app_version\"{}{{{}{}\"major\"{}3,{}{}\"minor\"{}1,{}{}\"patch\"{}"
               "null{}{}}},{}",
               nl, pad(1), colon, nl, pad(1), colon, nl, pad(2), colon, nl, pad(2), colon, nl, pad(2), colon, nl,
               pad(1), nl);
    fmt::print(out, "{}\"archive_file\"{}\"Ostrel.tar.xz\",{}{}\"archive_type\"{}\"lzma\",{}{}\"binaries\"{}{{{}",
               pad(1), colon, nl, pad(1), colon, nl, pad(1), colon, nl);
    // A 64-bit linear congruential sequence from a fixed seed, so the same COUNT always gives the
    // same hashes. Each hash is state ^ (state >> 29), printed as 16 hex digits.
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (long i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // For i = 1000 this writes "lib/d003/s01/file_0001000.dll": d is 1000 % 997 = 3 and s is
        // (1000 / 997) % 31 = 1. Its size is 1000 * 7919 % 4000000 = 3919000 and its minute is 40.
        // Only entries before the last get a comma, so the text stays valid JSON, also when COUNT
        // is 0.
        fmt::print(
            out,
            "{}\"lib/d{:03}/s{:02}/file_{:07}.dll\"{}{{{}{}\"size\"{}{},{}{}\"hash\"{}\"{:016x}\",{}{}\"mtime\"{}"
            "\"2024-11-05 13:{:02}:12.{:06}+01:00\"{}{}}}{}{}",
            pad(2), i % 997, (i / 997) % 31, i, colon, nl, pad(3), colon, (i * 7919) % 4000000, nl, pad(3), colon,
            state ^ (state >> 29), nl, pad(3), colon, i % 60, i % 1000000, nl, pad(2), i + 1 < count ? "," : "", nl);
    }
    // Closes the binaries mapping and then the outer object.
    fmt::print(out, "{}}}{}}}", pad(1), nl);
    // fclose flushes the buffered text, so a failed write can first show up here and turns into
    // exit status 1.
    return std::fclose(out) == 0 ? 0 : 1;
}

int read(const char* file, int runs) {
    // The file is opened at its end, so tellg gives its size in bytes.
    const auto size = static_cast<double>(std::ifstream(file, std::ios::binary | std::ios::ate).tellg());
    double best_wall = std::numeric_limits<double>::max();
    double best_cpu = best_wall;
    std::size_t entries = 0;
    std::size_t path_text = 0;
    long long held = 0;
    // VmHWM is the process's peak resident size. Taken against the resident size before the first
    // run, it gives the most that any of the runs added.
    const long long rss_before = status_bytes("VmRSS");
    for (int i = 0; i < runs; ++i) {
        const std::size_t heap_before = heap_bytes();
        const double wall = wall_seconds();
        const double cpu = cpu_seconds();
        const auto manifest = kelomanager::read_manifest_file<kelomanager::ArchiveManifest>(file);
        best_cpu = std::min(best_cpu, cpu_seconds() - cpu);
        best_wall = std::min(best_wall, wall_seconds() - wall);
        // `manifest` is still alive at this point, so the heap difference is what one read keeps.
        // Only the last run's figure is reported.
        held = static_cast<long long>(heap_bytes()) - static_cast<long long>(heap_before);
        entries = manifest.binaries.size();
        path_text = 0;
        for (const auto& [path, info] : manifest.binaries) path_text += path.size();
    }
    const long long peak = status_bytes("VmHWM") - rss_before;
    // The bytes spent on path texts are taken off and the rest is spread over the entries. With no
    // entries the result is not finite, and the exit status is 1.
    const auto per_entry = [&](long long bytes) {
        return (static_cast<double>(bytes) - static_cast<double>(path_text)) / static_cast<double>(entries);
    };
    std::printf("entries %zu\nbytes %.0f\npath_text_bytes %zu\nbest_wall_s %.4f\nbest_cpu_s %.4f\n", entries, size,
                path_text, best_wall, best_cpu);
    std::printf("mb_per_s_wall %.1f\nmb_per_s_cpu %.1f\n", size / best_wall / 1e6, size / best_cpu / 1e6);
    std::printf("held_bytes_per_entry %.1f\npeak_bytes_per_entry %.1f\n", per_entry(held), per_entry(peak));
    return entries == 0 ? 1 : 0;
}

// The file is read whole before the clock starts, so only parsing into a tree of values and
// structuring that tree into the record are timed.
int general(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    const double cpu = cpu_seconds();
    const auto value = platform::json::parse(json);
    const double parsed = cpu_seconds();
    const auto manifest = kelomanager::structure<kelomanager::ArchiveManifest>(value);
    const double done = cpu_seconds();
    std::printf("general_parse_cpu_s %.3f\ngeneral_structure_cpu_s %.3f\nentries %zu\n", parsed - cpu, done - parsed,
                manifest.binaries.size());
    return 0;
}

// All keys are formatted before timing, so only `set` is measured. Each key is moved into the
// mapping, with its index as the value; for i = 1000 the key is "lib/d003/file_0001000.dll".
int mapping() {
    for (const std::size_t count : {1000u, 10000u, 100000u, 1000000u}) {
        std::vector<platform::Value> keys;
        keys.reserve(count);
        for (std::size_t i = 0; i < count; ++i) keys.emplace_back(fmt::format("lib/d{:03}/file_{:07}.dll", i % 997, i));
        platform::Mapping map;
        const double cpu = cpu_seconds();
        for (std::size_t i = 0; i < count; ++i) map.set(std::move(keys[i]), static_cast<std::int64_t>(i));
        const double took = cpu_seconds() - cpu;
        std::printf("mapping_keys %zu us_per_key %.3f\n", count, took * 1e6 / static_cast<double>(count));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // Any fifth argument, whatever its text, selects the compact form; `read` defaults to 5 runs.
    if (mode == "generate" && argc > 3) return generate(std::stol(argv[2]), argv[3], argc > 4);
    if (mode == "read" && argc > 2) return read(argv[2], argc > 3 ? std::stoi(argv[3]) : 5);
    if (mode == "general" && argc > 2) return general(argv[2]);
    if (mode == "mapping") return mapping();
    std::fprintf(stderr,
                 "usage: manifest_bench generate COUNT FILE [compact] | read FILE [RUNS] | general FILE | mapping\n");
    return 2;
}
