// Records per second through the logging layer: to a disabled logger (a level check and
// nothing else), to a plain file handler, and to the bzip2 rotating handler; and the worst
// single log call while the bzip2 handler rolls a large file over, both for the thread whose
// record rolls it over and for a second thread that logs meanwhile.
// Usage: logging_bench <work-dir> [records] [rollover-MB]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Core/Logging/bz2_log_stream.hpp"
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
    pl::Logger& logger = pl::get_logger(name);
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

struct WorstCalls {
    double rolling;     // seconds: the worst call of the thread that fills the file and rolls it over
    double other;       // seconds: the worst call of a second thread logging all the while
    long other_calls;   // how many calls the second thread made
    double total;       // seconds the first thread took for all its records
    double one_stream;  // seconds libbz2 takes to compress the rotated file's text as one stream
    double text_mb;     // that text's size
};

// Fills a handler with maxBytes `mb` MB until it has rolled over once and gone on a little, timing
// every call. The second thread logs a record every millisecond: a rollover that holds the handler
// lock for long shows as its worst call.
WorstCalls worst_calls_during_rollover(const fs::path& dir, long mb) {
    const std::int64_t max_bytes = mb * 1'000'000;
    auto handler = std::make_shared<core::logging::RotatingBz2FileHandler>(dir / "roll.log", "a", max_bytes, 2);
    handler->setFormatter(std::make_shared<pl::Formatter>(FORMAT, "%Y-%m-%d %H:%M:%S"));
    pl::Logger& logger = pl::get_logger("bench.rollover");
    logger.setLevel(pl::INFO);
    logger.set_propagate(false);
    logger.addHandler(handler);
    const auto log = core::logging::getLogger("bench.rollover");

    std::atomic<bool> done{false};
    double other_worst = 0;
    long other_calls = 0;
    std::thread other([&] {
        while (!done.load()) {
            const auto start = Clock::now();
            log.info("record %d of the second thread, which logs now and then %s", other_calls, "abc");
            other_worst = std::max(other_worst, std::chrono::duration<double>(Clock::now() - start).count());
            ++other_calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    double rolling_worst = 0;
    const auto begin = Clock::now();
    // About 100 bytes a record: enough records for the file to roll over and 10 % more.
    const std::int64_t records = max_bytes / 100 * 11 / 10;
    for (std::int64_t i = 0; i < records; ++i) {
        const auto start = Clock::now();
        log.info("record %d of the benchmark with a text argument %s", i, "abc");
        rolling_worst = std::max(rolling_worst, std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double total = std::chrono::duration<double>(Clock::now() - begin).count();
    done.store(true);
    other.join();
    handler->close();
    logger.removeHandler(handler);
    // The peer: compressing the rotated text as one stream, the least a merge of it has to do.
    const std::string text = core::logging::bz2_decompress_file(dir / "roll.log.bz2.1.bz2");
    const auto start = Clock::now();
    const std::string one = core::logging::bz2_compress(text);
    const double one_stream = std::chrono::duration<double>(Clock::now() - start).count();
    return {rolling_worst, other_worst, other_calls, total, one_stream, static_cast<double>(text.size()) / 1e6};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: logging_bench <work-dir> [records] [rollover-MB]\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const long records = argc > 2 ? std::atol(argv[2]) : 200'000;
    const long rollover_mb = argc > 3 ? std::atol(argv[3]) : 10;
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

    const WorstCalls worst = worst_calls_during_rollover(dir, rollover_mb);
    std::printf(
        "bzip2 rollover at %ld MB: worst call %.3f s in the rolling thread, %.3f s in a second thread "
        "(%ld calls); %.1f s for all records of the rolling thread\n",
        rollover_mb, worst.rolling, worst.other, worst.other_calls, worst.total);
    std::printf(
        "  peer: libbz2 compresses the rotated file's %.1f MB of text as one stream in %.3f s; worst call / that = "
        "%.2f\n",
        worst.text_mb, worst.one_stream, worst.rolling / worst.one_stream);
    return 0;
}
