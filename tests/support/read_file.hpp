#pragma once
// For tests: the whole contents of a file, byte for byte.
#include <filesystem>
#include <string>

namespace test_support {

/// The file's bytes; throws std::runtime_error when it cannot be opened or read, so that a test
/// comparing contents never mistakes a missing file for an empty one.
std::string read_file(const std::filesystem::path& path);

}  // namespace test_support
