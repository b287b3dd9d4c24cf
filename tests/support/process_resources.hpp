#pragma once
// For tests that check that an object gives back what it took: its threads and open files.
#include <cstddef>
#include <optional>
#include <ostream>

namespace test_support {

struct ProcessResources {
    std::ptrdiff_t threads = 0;
    std::ptrdiff_t open_files = 0;
    friend bool operator==(const ProcessResources&, const ProcessResources&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ProcessResources& r) {
        return out << r.threads << " threads, " << r.open_files << " open files";
    }
};

/// The threads and open files of this process where the system lists them (Linux, through
/// /proc/self); nothing elsewhere (Windows, where wine's own threads and handles would count).
std::optional<ProcessResources> process_resources();

}  // namespace test_support
