#include "kelomanager/file_check.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Core/FileTools/dir_cursor.hpp"
#include "Core/FileTools/file_hash.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Core/digest.hpp"
#include "Core/interrupt.hpp"
#include "Platform/Work/worker_pool.hpp"
#include "kelomanager/extract_log.hpp"
#include "velkor/detail/vq/progress_ctx.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

namespace {

// Compares files on disk with their manifest records. Each directory is opened once, never
// through a link, and its files are looked at and opened by name through it; whether a file is a
// regular file (not a link) and its size come from the entry itself, then from the one handle
// that also reads it, and one read buffer serves every file.
class ExistingFileCheck {
public:
    explicit ExistingFileCheck(const fs::path& root)
        : dirs_(root, core::filetools::DirCursor::Missing::fail),
          buffer_(std::make_unique_for_overwrite<std::byte[]>(core::filetools::HASH_BUFFER_SIZE)) {}

    /// `written`: the fingerprint of the identity of the file this run wrote and checked for the
    /// entry, or 0.
    bool is_bad(const FileInfos::Entry& entry, std::uint64_t written) {
        std::string_view filename;
        const auto parents = core::filetools::split_parent(entry.path, filename);
        const core::filetools::DirHandle* dir = dirs_.enter(parents);
        if (!dir) return true;  // a directory on the way is missing, or a link
        const auto expected_size = static_cast<std::uint64_t>(entry.info.size);
        try {
            // Only a regular file is opened: opening a device can act on it, even without a read.
            // The handle's own check below still catches one swapped in meanwhile.
            const core::filetools::EntryStatus status = dir->status(filename);
            if (status.kind != core::filetools::EntryKind::regular || status.size != expected_size) return true;
            if (written != 0 && status.identity && core::filetools::fingerprint(*status.identity) == written)
                return false;
            // A symbolic link is replaced rather than trusted, even one pointing at a good file.
            core::filetools::RawFile file(*dir, filename);
            const std::optional<std::uint64_t> size = file.regular_file_size();
            if (!size || *size != expected_size) return true;
            // A file that one read does not take is read further ahead; a small one is spared the call.
            if (*size > core::filetools::HASH_BUFFER_SIZE) file.expect_sequential_read();
            // Read exactly the size the handle reported: a small file then takes one read and
            // an empty one none, with no further read to meet its end. A file that shrinks
            // meanwhile is bad.
            const auto digest = core::new_digest(HASH_ALGORITHM);
            const std::span<std::byte> buffer(buffer_.get(), core::filetools::HASH_BUFFER_SIZE);
            for (std::uint64_t left = expected_size; left > 0;) {
                const std::optional<std::size_t> got =
                    file.readinto(buffer.first(std::min<std::uint64_t>(left, buffer.size())));
                if (!got || *got == 0) return true;
                digest->update(std::span<const std::byte>(buffer.first(*got)));
                left -= *got;
            }
            return digest->hexdigest() != entry.info.hash;
        } catch (const fs::filesystem_error&) {
            return true;  // missing or unreadable: decompressing it again is the remedy
        }
    }

private:
    core::filetools::DirCursor dirs_;
    std::unique_ptr<std::byte[]> buffer_;
};

}  // namespace

std::size_t checking_thread_count(std::size_t entries) {
    return platform::work::worker_count(entries, MAX_CHECKING_THREADS);
}

// The files are checked by worker threads, each taking the next run of entries from a shared
// counter; the calling thread draws the progress bar and answers Ctrl+C. Hashing files from the page cache
// is bound by one core per file, so a directory is checked about as many times faster as there
// are cores; files read from the storage are checked faster the more reads wait on it at once
// (on two cores, eight threads checked a cold directory in about two thirds of the time of two),
// while threads beyond the cores cost nothing measurable on warm files.
std::vector<std::size_t> bad_positions(const FileInfos& infos, const fs::path& root,
                                       std::span<const std::uint64_t> written) {
    inform("Checking existing files...");
    const std::size_t count = infos.size();
    // One byte per entry, each written by exactly one worker and read after all have joined.
    std::vector<unsigned char> entry_is_bad(count, 0);

    platform::term::ProgressSettings settings;
    settings.transient = true;
    const auto bar = vq::progress_ctx("Getting file info...", static_cast<std::int64_t>(count), settings);

    std::size_t shown = 0;
    platform::work::for_each_position(
        count, checking_thread_count(count),
        [&]() -> platform::work::PositionWorker {
            auto check = std::make_shared<ExistingFileCheck>(root);
            return [&, check](std::size_t i) {
                entry_is_bad[i] = check->is_bad(infos[i], i < written.size() ? written[i] : 0) ? 1 : 0;
            };
        },
        [&](std::size_t checked, bool finished) {
            bar.advance(static_cast<std::int64_t>(checked - shown));
            shown = checked;
            if (!finished) core::check_interrupt();
        });
    core::check_interrupt();
    std::vector<std::size_t> bad;
    for (std::size_t i = 0; i < count; ++i)
        if (entry_is_bad[i]) bad.push_back(i);
    return bad;
}

void files_to_be_decompressed(const FileInfos& infos, const fs::path& root,
                              const std::function<void(const FileInfos::Entry&)>& bad) {
    for (const std::size_t i : bad_positions(infos, root)) bad(infos[i]);
}

FileInfos files_to_be_decompressed(const FileInfos& infos, const fs::path& root,
                                   std::span<const std::uint64_t> written) {
    FileInfos bad;
    for (const std::size_t i : bad_positions(infos, root, written)) bad.insert_or_assign(infos[i]);
    return bad;
}

}  // namespace kelomanager
