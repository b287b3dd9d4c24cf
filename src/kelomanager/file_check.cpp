#include "kelomanager/file_check.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Core/FileTools/file_hash.hpp"
#include "Core/FileTools/file_times.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Core/digest.hpp"
#include "Core/interrupt.hpp"
#include "kelomanager/extract_log.hpp"
#include "kelomanager/local_time.hpp"
#include "velkor/detail/vq/progress_ctx.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

namespace {

// Directories below the root found to be real directories, so that each is looked at once.
class ParentCheck {
public:
    explicit ParentCheck(fs::path root) : root_(std::move(root)) {}

    bool parents_are_directories(const core::filetools::RelPath& rel) {
        fs::path dir = root_;
        std::string key;
        const auto& parts = rel.components();
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            dir /= parts[i];
            key += parts[i] + "/";
            if (good_.contains(key)) continue;
            std::error_code ec;
            if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
            good_.insert(key);
        }
        return true;
    }

private:
    fs::path root_;
    std::unordered_set<std::string> good_;
};

// Compares files on disk with their manifest records through one open handle each: whether the
// file is a regular file (not a link), its size and its digest all come from that handle, and
// one read buffer serves every file.
class ExistingFileCheck {
public:
    explicit ExistingFileCheck(fs::path root)
        : root_(std::move(root)),
          parents_(root_),
          buffer_(std::make_unique_for_overwrite<std::byte[]>(core::filetools::HASH_BUFFER_SIZE)) {}

    bool is_bad(const core::filetools::RelPath& rel, const FileInfo& expected) {
        if (!parents_.parents_are_directories(rel)) return true;
        // Only a regular file is opened: opening a device can act on it, even without a read.
        // The handle's own check below still catches one swapped in meanwhile.
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(root_ / rel, ec))) return true;
        try {
            // A symbolic link is replaced rather than trusted, even one pointing at a good file.
            core::filetools::RawFile file(root_ / rel, core::filetools::FinalLink::refuse);
            const std::optional<std::uint64_t> size = file.regular_file_size();
            if (!size || *size != static_cast<std::uint64_t>(expected.size)) return true;
            const auto digest = core::new_digest(HASH_ALGORITHM);
            core::filetools::update_hash_with_stream(
                *digest, file, std::span<std::byte>(buffer_.get(), core::filetools::HASH_BUFFER_SIZE));
            return digest->hexdigest() != expected.hash;
        } catch (const fs::filesystem_error&) {
            return true;  // missing or unreadable: decompressing it again is the remedy
        }
    }

private:
    fs::path root_;
    ParentCheck parents_;
    std::unique_ptr<std::byte[]> buffer_;
};

}  // namespace

std::size_t checking_thread_count(std::size_t cores, std::size_t entries) {
    return std::max<std::size_t>(1, std::min({cores, MAX_CHECKING_THREADS, entries}));
}

// The files are checked by worker threads, each taking the next entry from a shared counter;
// the calling thread draws the progress bar and answers Ctrl+C. Hashing files from the page cache
// is bound by one core per file, so a directory is checked about as many times faster as there
// are cores.
void files_to_be_decompressed(const FileInfos& infos, const fs::path& root,
                              const std::function<void(const FileInfos::Entry&)>& bad) {
    inform("Checking existing files...");
    const std::size_t count = infos.size();
    // One byte per entry, each written by exactly one worker and read after all have joined.
    std::vector<unsigned char> entry_is_bad(count, 0);

    platform::term::ProgressSettings settings;
    settings.transient = true;
    const auto bar = vq::progress_ctx("Getting file info...", static_cast<std::int64_t>(count), settings);

    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> checked{0};
    std::mutex mutex;
    std::condition_variable all_done;
    std::size_t running = 0;
    std::exception_ptr failure;
    const auto work = [&](const std::stop_token& stop) {
        try {
            ExistingFileCheck check(root);
            while (!stop.stop_requested()) {
                const std::size_t i = next.fetch_add(1);
                if (i >= count) break;
                const FileInfos::Entry entry = infos[i];
                entry_is_bad[i] = check.is_bad(entry.rel_path(), entry.info) ? 1 : 0;
                checked.fetch_add(1, std::memory_order_relaxed);
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            next.store(count);  // the others stop at their next entry
        }
        const std::lock_guard lock(mutex);
        --running;
        all_done.notify_one();
    };

    {
        const std::size_t worker_count = checking_thread_count(std::thread::hardware_concurrency(), count);
        // Leaving this block by an exception (Ctrl+C) asks every worker to stop, then joins it.
        std::vector<std::jthread> workers;
        workers.reserve(worker_count);
        for (std::size_t w = 0; w < worker_count; ++w) {
            {
                const std::lock_guard lock(mutex);
                ++running;
            }
            workers.emplace_back(work);
        }
        std::size_t shown = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            const bool finished = all_done.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; });
            lock.unlock();
            const std::size_t now = checked.load(std::memory_order_relaxed);
            bar.advance(static_cast<std::int64_t>(now - shown));
            shown = now;
            if (finished) break;
            core::check_interrupt();
            lock.lock();
        }
    }
    if (failure) std::rethrow_exception(failure);
    core::check_interrupt();
    for (std::size_t i = 0; i < count; ++i)
        if (entry_is_bad[i]) bad(infos[i]);
}

FileInfos files_to_be_decompressed(const FileInfos& infos, const fs::path& root) {
    FileInfos bad;
    files_to_be_decompressed(infos, root, [&](const FileInfos::Entry& e) { bad.insert_or_assign(e); });
    return bad;
}

void set_file_mtime(const fs::path& path, const platform::DateTime& when) {
    std::int64_t instant = 0;
    try {
        instant = instant_of(when);
    } catch (const std::out_of_range& e) {
        throw fs::filesystem_error(e.what(), path, std::make_error_code(std::errc::value_too_large));
    }
    core::filetools::set_file_mtime(path, platform::DateTime::from_unix_microseconds(instant, 0));
}

}  // namespace kelomanager
