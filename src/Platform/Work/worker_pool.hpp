#pragma once
// Numbered pieces of work shared out among worker threads, while the calling thread waits and
// reports progress.
#include <chrono>
#include <cstddef>
#include <functional>

namespace platform::work {

/// The threads for `items` pieces of work: `max_workers`, but at most one per item and at least
/// one.
std::size_t worker_count(std::size_t items, std::size_t max_workers);

/// How many neighbouring positions a worker takes at once: runs of neighbours let each worker
/// meet related items (the files of one directory) in turn, and they stay short enough (at most
/// 32, and about 256 runs per worker) that no worker is left with much at the end.
std::size_t run_length(std::size_t items, std::size_t workers);

/// What one worker thread does with one position.
using PositionWorker = std::function<void(std::size_t position)>;

/// Hands the positions 0 to `count` - 1 out to `workers` threads (at least one), in runs of
/// `run_length(count, workers)` from one shared counter, so that each position is handled once,
/// by one thread. Each thread first calls `make_worker` for a worker of its own (its own buffers
/// and handles), then handles the runs it takes in order.
///
/// The calling thread waits: about every `poll` it calls `on_wait(done, false)` with the number
/// of positions handled so far, and `on_wait(done, true)` once every worker has ended. An
/// exception from `on_wait` (a user break) asks each worker to stop after its current position,
/// waits for all of them and propagates. The first exception of a worker, from `make_worker` or
/// a position, stops the others when they take their next run and is rethrown once all have
/// ended.
void for_each_position(std::size_t count, std::size_t workers, const std::function<PositionWorker()>& make_worker,
                       const std::function<void(std::size_t done, bool finished)>& on_wait,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(50));

}  // namespace platform::work
