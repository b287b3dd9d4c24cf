/*
 * Extracts a 7z archive into a locked destination and turns every member that could not be written
 * into one user-facing error. extract_7z opens the reader, takes the lock and builds a
 * SafeDiskWriter, then runs extract_all_members, whose per-member callback either records a
 * failure or advances the listener. When the destination or the archive fails as a whole, expected
 * files not yet handled are listed; if nothing was expected, the destination or archive path is
 * named instead. extract_7z_with_progress sums the manifest's sizes into a transient bar and
 * passes its advance function as the listener.
 */
#include "kelomanager/seven_zip_extractor.hpp"

#include <optional>
#include <unordered_set>
#include <vector>

#include "Core/FileTools/path_text.hpp"
#include "Core/errors.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/destination_lock.hpp"
#include "kelomanager/extract.hpp"
#include "kelomanager/extract_log.hpp"
#include "kelomanager/format_in_lines.hpp"
#include "kelomanager/member_extraction.hpp"
#include "kelomanager/safe_disk_writer.hpp"
#include "velkor/detail/vq/progress_ctx.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

void extract_7z(const fs::path& archive_path, const fs::path& dest, const UpdateProgressCallback& listener,
                const FileInfos& expected) {
    const auto log = extract_logger();
    ArchiveReader reader = ArchiveReader::open_7z(archive_path);
    // Whether the lock was taken decides, when the writer is built, whether it removes leftovers
    // or keeps them.
    const auto lock = lock_destination(dest);
    std::vector<std::string> failed;
    // Holds every name already handled, written or failed, so fail_unwritten lists no written
    // member and no failure twice.
    std::unordered_set<std::string> reported;
    const auto fail = [&](const std::string& name, const std::string& error) {
        log.error("%s", "Error extracting " + name + ": " + error);
        failed.push_back(name);
        reported.insert(name);
    };
    // Files the archive could not give are a failure, never a success: each one the manifest
    // expects and that was not written is listed.
    const auto fail_unwritten = [&](const std::string& error) {
        for (const auto& [path, info] : expected)
            if (!reported.contains(std::string(path))) fail(std::string(path), error);
    };
    listener(ExtractEvent::PrepareStart);
    std::optional<SafeDiskWriter> writer;
    try {
        writer.emplace(dest, true, lock ? SafeDiskWriter::Leftovers::remove : SafeDiskWriter::Leftovers::keep);
    } catch (const std::system_error& e) {
        const std::string error = "Cannot create the destination: " + e.code().message();
        fail_unwritten(error);
        // With an empty `expected` nothing was listed, so the destination path itself is named and
        // the error still reaches the throw below.
        if (failed.empty()) fail(core::filetools::path_to_utf8(dest), error);
    }
    if (writer) {
        try {
            extract_all_members(reader, *writer,
                                [&](const std::string& name, std::uintmax_t size, const MemberOutcome& outcome) {
                                    // fail returns void, so this `return` only skips the progress
                                    // step for a failed member.
                                    if (!outcome.ok()) return fail(name, outcome.error());
                                    reported.insert(name);
                                    listener(ExtractEvent::FileWritten, static_cast<std::int64_t>(size));
                                });
        } catch (const ArchiveReadError& e) {
            fail_unwritten(e.what());
            // Without a manifest to name what is missing, the archive itself is what failed.
            if (failed.empty()) fail(core::filetools::path_to_utf8(archive_path), e.what());
        }
    }
    listener(ExtractEvent::PostProcess);
    // Failures from the writer, the archive and single members all end in the same error, thrown
    // after PostProcess has been reported.
    if (!failed.empty()) {
        const std::string text = format_in_lines("Failed to decompress:", failed, ":", DISPLAY_LIMIT, "file");
        log.error("%s", text);
        throw core::UserError(text);
    }
}

void extract_7z_with_progress(const fs::path& archive_path, const fs::path& dest, const ArchiveManifest& manifest) {
    std::int64_t total = 0;
    // For example, binaries of 100 and 250 bytes give a bar of 350, which each FileWritten then
    // advances by that member's size.
    for (const auto& [path, info] : manifest.binaries) total += info.size;
    platform::term::ProgressSettings settings;
    settings.transient = true;
    const auto bar = vq::progress_ctx("Decompressing...", total, settings);
    extract_7z(archive_path, dest, UpdateProgressCallback(bar.advance_function()), manifest.binaries);
}

}  // namespace kelomanager
