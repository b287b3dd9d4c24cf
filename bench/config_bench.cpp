// A large configuration file read as the programs read one: `generate FILE` writes a file of about
// 1 MB (10,000 keys at the fourth level, each holding a value at the fifth); `generate-list FILE N`
// one of N values in one flow list (8 bytes a value: 16 MB for 2 million), `generate-mapping FILE
// N` one of N keys in a block mapping (17 bytes a key); `time FILE [RUNS]` prints the best time of
// reading, decoding, parsing with every value's place and merging it over a small default
// configuration, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "Core/Config/config_files.hpp"
#include "Core/Config/config_operations.hpp"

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

std::string name(const char* prefix, int i) { return prefix + std::to_string(i); }

int generate(const char* file) {
    std::ofstream out(file, std::ios::binary);
    std::string text;
    for (int a = 0; a < 10; ++a) {
        text += name("section_", a) + ":\n";
        for (int b = 0; b < 10; ++b) {
            text += "    " + name("group_", b) + ":\n";
            for (int c = 0; c < 10; ++c) {
                text += "        " + name("part_", c) + ":\n";
                for (int d = 0; d < 10; ++d) {
                    // The 10,000th-level keys, each holding one value at the fifth level.
                    const int n = ((a * 10 + b) * 10 + c) * 10 + d;
                    text += "            " + name("item_", d) + ":\n                value: ";
                    if (n % 5 == 0) {
                        text += std::to_string(n) + "\n";
                    } else if (n % 5 == 1) {
                        text += "[" + name("first_", n) + ", " + name("second_", n) + ", " + name("third_", n) + "]\n";
                    } else {
                        text += "'text value number " + std::to_string(n) + " with a few more words to read'\n";
                    }
                }
            }
        }
    }
    out << text;
    out.close();
    if (!out) {
        std::perror(file);
        return 1;
    }
    return 0;
}

int write_file(const char* file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::perror(file);
        return 1;
    }
    return 0;
}

// Six characters each, in turn an integer, a plain text and a float, the same on every machine.
std::string six_characters(unsigned long i) {
    static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const unsigned long n = (i * 2654435761UL) % 900000UL + 100000UL;
    switch (i % 3) {
        case 0: return std::to_string(n);
        case 1: {
            std::string word = "v";
            for (unsigned long rest = n, k = 0; k < 5; ++k, rest /= 36) word += DIGITS[rest % 36];
            return word;
        }
        default: return std::to_string(n / 100000) + "." + std::to_string(n % 10000 + 10000).substr(1);
    }
}

int generate_list(const char* file, unsigned long values) {
    std::string text = "version: 1\nvalues: [";
    text.reserve(values * 8 + 64);
    for (unsigned long i = 0; i < values; ++i) {
        if (i > 0) text += ", ";
        text += six_characters(i);
    }
    text += "]\n";
    return write_file(file, text);
}

int generate_mapping(const char* file, unsigned long keys) {
    std::string text;
    text.reserve(keys * 17);
    char line[32];
    for (unsigned long i = 0; i < keys; ++i) {
        std::snprintf(line, sizeof line, "k%07lu: %s\n", i, six_characters(i).c_str());
        text += line;
    }
    return write_file(file, text);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "generate" && argc == 3) return generate(argv[2]);
    if (command == "generate-list" && argc == 4) return generate_list(argv[2], std::stoul(argv[3]));
    if (command == "generate-mapping" && argc == 4) return generate_mapping(argv[2], std::stoul(argv[3]));
    if (command != "time" || argc < 3) {
        std::fprintf(stderr,
                     "usage: config_bench generate FILE | config_bench generate-list FILE VALUES | "
                     "config_bench generate-mapping FILE KEYS | config_bench time FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::stoi(argv[3]) : 10;
    const core::config::ConfigDict defaults = core::config::set_config_source(
        platform::Value(platform::Mapping{{"version", 1}, {"section_0", platform::Mapping{{"extra", true}}}}),
        core::config::text_source("by default"));
    std::size_t values = 0;
    const double ms = best_ms(runs, [&] {
        const core::config::ConfigDict merged =
            core::config::merge_configs(defaults, core::config::read_config_file(argv[2]));
        values = merged.source().size();
    });
    std::printf("%.1f ms (%zu values)\n", ms, values);
    return 0;
}
