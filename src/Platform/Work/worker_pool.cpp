/*
 * Implements the pool. Threads claim runs of positions from one atomic counter. The caller sits in
 * a wait loop that reports progress until a shared running count, guarded by the mutex, reaches
 * zero. The first worker failure is stored under that mutex and rethrown only after every thread
 * has been joined.
 */
#include "Platform/Work/worker_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace platform::work {

std::size_t worker_count(std::size_t items, std::size_t max_workers) {
    // For example, 3 items and 8 workers give 3. Zero items still give 1, and max_workers of 0 is
    // raised to 1.
    return std::clamp<std::size_t>(items, 1, std::max<std::size_t>(max_workers, 1));
}

std::size_t run_length(std::size_t items, std::size_t workers) {
    // For example, 8 workers and 10240 items give 10240 / 2048 = 5. Fewer than 2048 items give 1,
    // and a million give 32.
    return std::clamp<std::size_t>(items / (std::max<std::size_t>(workers, 1) * 256), 1, 32);
}

void for_each_position(std::size_t count, std::size_t workers, const std::function<PositionWorker()>& make_worker,
                       const std::function<void(std::size_t done, bool finished)>& on_wait,
                       std::chrono::milliseconds poll) {
    workers = std::max<std::size_t>(workers, 1);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable all_done;
    std::size_t running = 0;
    std::exception_ptr failure;
    const std::size_t run = run_length(count, workers);
    const auto work = [&](const std::stop_token& stop) {
        try {
            const PositionWorker handle = make_worker();
            while (!stop.stop_requested()) {
                // next may pass count, but it only grows, so once one thread sees first >= count
                // every later claim does too.
                const std::size_t first = next.fetch_add(run);
                if (first >= count) break;
                for (std::size_t i = first; i < std::min(first + run, count) && !stop.stop_requested(); ++i) {
                    handle(i);
                    done.fetch_add(1, std::memory_order_relaxed);
                }
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            // From here on every fetch_add returns at least count, so the other workers end after
            // their current run.
            next.store(count);  // the others stop at their next run
        }
        // This is reached on normal exit and after a failure, so running reaches zero only once
        // each thread has ended.
        const std::lock_guard lock(mutex);
        --running;
        all_done.notify_one();
    };

    {
        // Leaving this block by an exception asks every worker to stop, then joins it.
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        for (std::size_t w = 0; w < workers; ++w) {
            {
                const std::lock_guard lock(mutex);
                // running is raised before each thread starts, so an early thread cannot bring it
                // to zero while others are still being created.
                ++running;
            }
            threads.emplace_back(work);
        }
        std::unique_lock lock(mutex);
        for (;;) {
            // wait_for returns false on timeout. The lock is released around on_wait so workers
            // can decrement running meanwhile.
            const bool finished = all_done.wait_for(lock, poll, [&] { return running == 0; });
            lock.unlock();
            on_wait(done.load(std::memory_order_relaxed), finished);
            if (finished) break;
            lock.lock();
        }
    }
    // Every jthread has been joined by here, so no thread can still write failure.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace platform::work
