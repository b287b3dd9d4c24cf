// Reads a manifest file repeatedly and prints the best time of one read, in milliseconds, split
// into reading the JSON text into values and turning those into the manifest record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "Platform/Json/json_reader.hpp"
#include "kelomanager/manifest.hpp"

namespace {

template <class F>
double best_ms(int runs, F&& f) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: manifest_bench MANIFEST [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::stoi(argv[2]) : 20;
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    std::size_t files = 0;
    const double parse = best_ms(runs, [&] { files += platform::json::parse(json).as_mapping().size(); });
    const double whole =
        best_ms(runs, [&] { files += kelomanager::from_json<kelomanager::ArchiveManifest>(json).binaries.size(); });
    std::printf("json parse %.2f ms, whole manifest %.2f ms (%zu bytes)\n", parse, whole, json.size());
    return files == 0 ? 1 : 0;
}
