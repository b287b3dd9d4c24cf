/*
 * Tests the sizing helpers against tables of expected numbers. It tests for_each_position by
 * counting, with atomics, how often each position is handled and which threads made workers. The
 * failure tests compare process_resources before and after, to check that every thread is joined
 * both when a worker throws and when the waiting callback throws.
 */
#include "Platform/Work/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/process_resources.hpp"

namespace platform::work {
namespace {

TEST(WorkerCount, AtMostOnePerItemAndAtLeastOne) {
    struct Case {
        std::size_t items, max_workers, workers;
    };
    for (const Case& c :
         {Case{1000, 8, 8}, Case{9, 8, 8}, Case{8, 8, 8}, Case{3, 8, 3}, Case{1, 8, 1}, Case{0, 8, 1}, Case{5, 0, 1}}) {
        EXPECT_EQ(worker_count(c.items, c.max_workers), c.workers) << c.items << " items, " << c.max_workers;
    }
}

TEST(RunLength, ShortRunsOfNeighbours) {
    struct Case {
        std::size_t items, workers, run;
    };
    for (const Case& c : {Case{0, 8, 1}, Case{100, 8, 1}, Case{8 * 256 * 5, 8, 5}, Case{1'000'000, 8, 32},
                          Case{1'000'000, 0, 32}, Case{2 * 256 * 7 + 100, 2, 7}}) {
        EXPECT_EQ(run_length(c.items, c.workers), c.run) << c.items << " items, " << c.workers << " workers";
    }
}

// Each position is handled once, by the worker of one thread; each thread makes one worker; the
// last report comes after every position, with the whole count.
TEST(ForEachPosition, EveryPositionOnceAndTheLastReportCountsAll) {
    struct Case {
        std::size_t count, workers;
    };
    // The cases cover no positions, more threads than positions, an uneven split, a single thread,
    // a large count, and 0 workers, which still runs one thread.
    for (const Case& c : {Case{0, 1}, Case{1, 8}, Case{7, 3}, Case{5000, 1}, Case{100'000, 8}, Case{3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.count << " positions, " << c.workers << " workers");
        // One counter per position, atomic because different threads increment elements
        // concurrently. A position handled twice would show 2.
        std::vector<std::atomic<int>> handled(c.count);
        std::mutex mutex;
        std::vector<std::thread::id> worker_threads;
        std::vector<std::pair<std::size_t, bool>> reports;
        for_each_position(
            c.count, c.workers,
            [&] {
                const std::lock_guard lock(mutex);
                // Recorded under the mutex because several threads make their workers at once.
                worker_threads.push_back(std::this_thread::get_id());
                return [&](std::size_t position) { handled[position].fetch_add(1); };
            },
            [&](std::size_t done, bool finished) { reports.emplace_back(done, finished); },
            std::chrono::milliseconds(1));
        for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(handled[i].load(), 1) << "position " << i;
        const std::size_t threads = std::max<std::size_t>(c.workers, 1);
        EXPECT_EQ(worker_threads.size(), threads);
        for (std::size_t w = 0; w < worker_threads.size(); ++w) {
            // Each worker is made on a thread other than the caller's, and no two workers share a
            // thread.
            EXPECT_NE(worker_threads[w], std::this_thread::get_id());
            for (std::size_t v = w + 1; v < worker_threads.size(); ++v) EXPECT_NE(worker_threads[w], worker_threads[v]);
        }
        ASSERT_FALSE(reports.empty());
        // The final report is finished and carries the full count. Every earlier report is
        // unfinished, and the counts never go down.
        EXPECT_EQ(reports.back(), std::make_pair(c.count, true));
        for (std::size_t r = 0; r + 1 < reports.size(); ++r) {
            EXPECT_FALSE(reports[r].second);
            EXPECT_LE(reports[r].first, reports[r + 1].first);
        }
    }
}

// A worker's failure, when it is made or at a position, ends the others and comes back to the
// caller once every thread is joined.
TEST(ForEachPosition, TheFirstFailureOfAWorkerIsRethrownAfterAllEnd) {
    const auto before = test_support::process_resources();
    std::atomic<int> made{0};
    const auto fail_at_position = [&] {
        made.fetch_add(1);
        return [](std::size_t position) {
            // Only position 77 throws. With 4 threads the run length is 10000 / 1024 rounded down,
            // which is 9, so one worker takes it in its run from 72 to 80.
            if (position == 77) throw std::runtime_error("position 77");
        };
    };
    std::size_t last_done = 0;
    try {
        for_each_position(10'000, 4, fail_at_position, [&](std::size_t done, bool) { last_done = done; });
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "position 77");
    }
    // Each thread calls make_worker before it claims anything, so all four workers exist even
    // though one fails.
    EXPECT_EQ(made.load(), 4);
    // Position 77 threw before done was incremented, so the count can never reach 10000.
    EXPECT_LT(last_done, 10'000u) << "position 77 was never counted as done";

    const auto fail_when_made = [&]() -> PositionWorker {
        // made already stands at 4 from the run above, so the first make_worker call here throws,
        // and the other thread must still be joined.
        if (made.fetch_add(1) == 4) throw std::runtime_error("no worker");
        return [](std::size_t) {};
    };
    EXPECT_THROW(for_each_position(10, 2, fail_when_made, [](std::size_t, bool) {}), std::runtime_error);
    EXPECT_EQ(test_support::process_resources(), before) << "every thread joined (Linux)";
}

// A failure of the waiting thread (a user break) stops the workers after their current position.
TEST(ForEachPosition, AFailureWhileWaitingStopsAndJoinsTheWorkers) {
    const auto before = test_support::process_resources();
    std::atomic<bool> released{false};
    std::vector<std::atomic<int>> handled(1000);
    const auto worker = [&] {
        return [&](std::size_t position) {
            while (!released.load()) std::this_thread::yield();
            handled[position].fetch_add(1);
        };
    };
    struct Break {};
    EXPECT_THROW(for_each_position(
                     handled.size(), 3, worker,
                     [&](std::size_t, bool) {
                         released.store(true);
                         // Throwing from on_wait leaves the block that holds the jthreads, whose
                         // destructors request stop and join.
                         throw Break{};
                     },
                     std::chrono::milliseconds(1)),
                 Break);
    // Some positions may never run after the break, but none runs twice.
    for (const auto& h : handled) EXPECT_LE(h.load(), 1);
    EXPECT_EQ(test_support::process_resources(), before) << "every thread joined (Linux)";
}

}  // namespace
}  // namespace platform::work
