#pragma once
// For tests: what the standard bzip2 tool makes of a file the handlers wrote.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/read_file.hpp"

namespace test_support {

struct BzcatResult {
    int status = -1;   // as std::system returns it: 0 when bzcat read the whole file
    std::string text;  // what it printed, its complaints included
};

inline BzcatResult run_bzcat(const std::filesystem::path& file) {
    std::filesystem::path out = file;
    out += ".bzcat-out";
    BzcatResult result;
    result.status = std::system(("bzcat \"" + file.string() + "\" > \"" + out.string() + "\" 2>&1").c_str());
    result.text = read_file(out);
    std::filesystem::remove(out);
    return result;
}

}  // namespace test_support
