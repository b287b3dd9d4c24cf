#pragma once
// A small, deterministic stand-in for the product's binaries, for the demo and the tests.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace kelopack {

struct DemoTreeSize {
    std::size_t files = 300;
    std::uint64_t bytes = 4ull << 20;
};

/// Writes the tree into `dir` (created; must not hold files of another tree): binaries-like
/// files of mixed compressibility and small text files in a few subdirectories, each with its
/// own modification time down to the microsecond. The same arguments give the same tree.
void write_demo_tree(const std::filesystem::path& dir, const DemoTreeSize& size = {});

}  // namespace kelopack
