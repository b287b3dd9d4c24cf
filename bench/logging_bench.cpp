// Records per second through the logging layer: to a disabled logger (a level check and
// nothing else), to a plain file handler, and to the bzip2 rotating handler.
// Usage: logging_bench <work-dir> [records]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Platform/Logging/file_handler.hpp"
#include "Platform/Logging/logger.hpp"

namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;
using Clock = std::chrono::steady_clock;

constexpr const char* FORMAT = "[%(asctime)s] %(thread)6d %(name)s:%(levelname)s: %(message)s";

struct Rate {
    double wall;  // records per second of elapsed time
    double cpu;   // records per second of the process's processor time (steadier on a busy machine)
};

template <class F>
Rate per_second(long count, F&& body) {
    const auto start = Clock::now();
    const std::clock_t cpu_start = std::clock();
    body();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    return {static_cast<double>(count) / seconds, static_cast<double>(count) / cpu_seconds};
}

Rate to_handler(const std::shared_ptr<pl::Handler>& handler, const char* name, long count) {
    handler->setFormatter(std::make_shared<pl::Formatter>(FORMAT, "%Y-%m-%d %H:%M:%S"));
    pl::Logger& logger = pl::getLogger(name);
    logger.setLevel(pl::INFO);
    logger.set_propagate(false);
    logger.addHandler(handler);
    const auto log = core::logging::getLogger(name);
    const Rate rate = per_second(count, [&] {
        for (long i = 0; i < count; ++i) log.info("record %d of the benchmark with a text argument %s", i, "abc");
    });
    handler->close();
    logger.removeHandler(handler);
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: logging_bench <work-dir> [records]\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const long records = argc > 2 ? std::atol(argv[2]) : 200'000;
    fs::create_directories(dir);

    // A disabled level: the call must cost the level check only.
    const auto quiet = core::logging::getLogger("bench.disabled");
    quiet.logger().setLevel(pl::CRITICAL);
    const long disabled_count = records * 500;
    volatile long sink = 0;
    const Rate disabled = per_second(disabled_count, [&] {
        for (long i = 0; i < disabled_count; ++i) {
            quiet.debug("record %d of the benchmark with a text argument %s", i, "abc");
            sink = sink + 1;
        }
    });
    std::printf("disabled logger:        %12.0f records/s wall, %12.0f per CPU second (%ld calls)\n", disabled.wall,
                disabled.cpu, disabled_count);

    const Rate plain = to_handler(std::make_shared<pl::FileHandler>(dir / "plain.log"), "bench.file", records);
    std::printf("file handler:           %12.0f records/s wall, %12.0f per CPU second (%ld records, %.1f MB)\n",
                plain.wall, plain.cpu, records, static_cast<double>(fs::file_size(dir / "plain.log")) / 1e6);

    const auto bz2 = std::make_shared<core::logging::RotatingBz2FileHandler>(dir / "rot.log", "a", 0, 0);
    const Rate compressed = to_handler(bz2, "bench.bz2", records);
    std::printf(
        "bzip2 rotating handler: %12.0f records/s wall, %12.0f per CPU second (%ld records; plain %.1f MB, "
        "compressed %.1f MB)\n",
        compressed.wall, compressed.cpu, records, static_cast<double>(fs::file_size(dir / "rot.log")) / 1e6,
        static_cast<double>(fs::file_size(dir / "rot.log.bz2")) / 1e6);
    return 0;
}
