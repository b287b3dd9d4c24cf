/*
 * Reads a whole file in binary mode, so no line endings are translated, and throws when the file
 * cannot be opened or read.
 */
#include "support/read_file.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // bad() flags only an I/O error, since reaching the end of the file is not one.
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return contents;
}

}  // namespace test_support
