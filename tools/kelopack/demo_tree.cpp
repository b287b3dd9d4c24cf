/*
 * Writes a deterministic tree of demo files. One SplitMix64 generator with a fixed seed drives
 * every file's size, content and modification time, in a fixed order of draws, so equal
 * DemoTreeSize values give equal trees. Files cycle through six directories: the first three kinds
 * are binary-like, the last three text.
 */
#include "demo_tree.hpp"
#include "Platform/Os/path_text.hpp"

#include <array>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelopack {
namespace fs = std::filesystem;

namespace {

// A fixed generator, so the tree does not depend on the standard library's distributions.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

constexpr std::array<const char*, 6> DIRS = {"bin", "lib", "lib/plugins", "share/doc", "share/data", "etc"};
constexpr std::array<const char*, 6> EXTENSIONS = {".exe", ".dll", ".dll", ".txt", ".dat", ".cfg"};
constexpr std::array<const char*, 8> WORDS = {"ostrel ", "module ", "render ", "kernel ",
                                              "value ",  "stream ", "table ",  "\n"};

// Builds exactly size bytes. Text is made of words only; other content mixes words (three draws in
// four) with runs of the draw's eight raw bytes. A last word may overshoot, and the resize cuts
// it: for size 10, "ostrel " and a second 7-byte word give 14 bytes, trimmed to 10.
std::string content(SplitMix64& random, std::size_t size, bool text) {
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        const std::uint64_t r = random.next();
        if (text || r % 4 != 0) {
            out += WORDS[r % WORDS.size()];  // compressible runs, like code and tables
        } else {
            for (int i = 0; i < 8 && out.size() < size; ++i) out += static_cast<char>((r >> (8 * i)) & 0xff);
        }
    }
    out.resize(size);
    return out;
}

}  // namespace

void write_demo_tree(const fs::path& dir, const DemoTreeSize& size) {
    SplitMix64 random(20241105);
    // Binary sizes are drawn from 0 to twice this average: the defaults give 4194304 / 300 =
    // 13981, so sizes run from 0 to 27962. Zero files gives average 0 and no loop.
    const std::uint64_t average = size.files ? size.bytes / size.files : 0;
    // 2024-11-05 13:45:12 UTC, then later by a varying number of seconds and microseconds.
    auto mtime = std::chrono::sys_seconds(std::chrono::seconds(1730814312)) + std::chrono::microseconds(0);
    for (std::size_t i = 0; i < size.files; ++i) {
        const std::size_t kind = i % DIRS.size();
        const bool text = kind >= 3;
        const std::uint64_t r = random.next();
        // Files with i % 50 == 7 are empty; text files stay under 4096 bytes.
        const std::size_t bytes = i % 50 == 7 ? 0 : static_cast<std::size_t>(text ? r % 4096 : r % (2 * average + 1));
        const fs::path path = dir / DIRS[kind] / ("file" + std::to_string(i) + EXTENSIONS[kind]);
        fs::create_directories(path.parent_path());
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << content(random, bytes, text);
            if (!out) throw std::runtime_error("Cannot write " + platform::os::path_to_utf8(path));
        }
        // Only the bin and lib kinds get 0755; lib/plugins, like the text kinds, gets 0644.
        fs::permissions(path, kind <= 1 ? fs::perms(0755) : fs::perms(0644));
        // Times only grow, each by under 100000 seconds. Files with i % 3 == 0 add no microseconds
        // and keep the previous file's fraction.
        mtime += std::chrono::seconds(r % 100000) + std::chrono::microseconds(i % 3 == 0 ? 0 : r % 1000000);
        fs::last_write_time(path, std::chrono::file_clock::from_sys(mtime));
    }
}

}  // namespace kelopack
