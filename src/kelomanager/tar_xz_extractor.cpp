#include "kelomanager/tar_xz_extractor.hpp"

#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/errors.hpp"
#include "Platform/Os/path_text.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/block_index.hpp"
#include "kelomanager/block_selection.hpp"
#include "kelomanager/destination_lock.hpp"
#include "kelomanager/extract.hpp"
#include "kelomanager/extract_log.hpp"
#include "kelomanager/file_check.hpp"
#include "kelomanager/format_in_lines.hpp"
#include "kelomanager/member_extraction.hpp"
#include "kelomanager/safe_disk_writer.hpp"
#include "velkor/detail/vq/progress_ctx.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

namespace {

// Decoding starts only when something is to be decompressed, so that checking an up-to-date
// directory costs no decompression; a missing archive is still reported first.
void expect_readable(const fs::path& archive_path) {
    std::ifstream probe(archive_path, std::ios::binary);
    if (!probe) throw ArchiveReadError("Cannot open archive " + platform::os::path_to_utf8(archive_path));
}

using Wanted = std::unordered_map<std::string, ExpectedContent>;

// The blocks that hold the entries of `bad`, by the archive's member index; nothing when there
// is no index or it cannot be used, which only costs time: the whole archive is read then.
std::optional<BlockSelection> blocks_for(const fs::path& archive_path, const FileInfos& bad) {
    const auto log = extract_logger();
    std::vector<std::string> names;
    names.reserve(bad.size());
    for (const auto& [path, info] : bad) names.emplace_back(path);
    try {
        auto selection = select_blocks(archive_path, names);
        if (!selection) log.debug("No block index beside %s: reading all of it", archive_path);
        return selection;
    } catch (const BlockIndexError& e) {
        log.warning("%s; reading all of %s", e.what(), archive_path);
    }
    return std::nullopt;
}

// Writes the members of `wanted` that the blocks of `selection` hold, from those blocks alone,
// and returns the members still to be read from the whole archive: those not written from the
// chosen blocks, whatever the reason (missing there, damaged, failing a check), so that an index
// that does not match its archive can cost time but never change the outcome. `done` is called
// for the written ones.
Wanted extract_from_indexed_blocks(const fs::path& archive_path, const BlockSelection& selection,
                                   SafeDiskWriter& writer, Wanted wanted, const MemberDone& done) {
    const auto log = extract_logger();
    log.info(
        "Decoding %s of %s blocks of %s, as its block index shows: %s of %s bytes of data, %s of %s bytes "
        "of the archive",
        static_cast<std::int64_t>(selection.chosen_blocks), static_cast<std::int64_t>(selection.blocks), archive_path,
        static_cast<std::int64_t>(selection.chosen_uncompressed_size),
        static_cast<std::int64_t>(selection.uncompressed_size), static_cast<std::int64_t>(selection.chosen_file_size),
        static_cast<std::int64_t>(selection.archive_size));
    Wanted again;
    for (const auto& name : selection.unplaced) again.insert(wanted.extract(name));
    const auto done_or_again = [&](const std::string& name, const MemberOutcome& outcome) {
        if (outcome.ok()) return done(name, outcome);
        log.debug("%s", "Not extracted from the indexed blocks, " + name + ": " + outcome.error());
        again.emplace(name, wanted.at(name));
    };
    if (!wanted.empty()) {
        try {
            auto reader = ArchiveReader::open_tar_xz(archive_path, selection.pieces);
            extract_members(reader, writer, wanted, {}, done_or_again);
        } catch (const ArchiveReadError& e) {
            for (const auto& [name, expected] : wanted) done_or_again(name, MemberOutcome::failed(e.what()));
        }
    }
    if (!again.empty())
        log.info("Reading all of %s for %s files", archive_path, static_cast<std::int64_t>(again.size()));
    return again;
}

// Why each member that could not be written failed, by name.
using FailureReasons = std::unordered_map<std::string, std::string>;

// `written` receives the fingerprint of the identity of each file written, by its position in
// `bad`, where the members are read from the whole archive through the manifest's own entries;
// `failures` the reason of each member that failed.
void decompress(const fs::path& archive_path, const fs::path& dest, const FileInfos& bad, std::int64_t total,
                SafeDiskWriter::Leftovers leftovers, std::span<std::uint64_t> written, FailureReasons& failures) {
    const auto log = extract_logger();
    log.info("Decompressing %s", archive_path);
    platform::term::ProgressSettings settings;
    settings.transient = false;
    const auto bar = vq::progress_ctx("Decompressing...", total, settings);

    // Each failed member gets one record with its reason; the final check lists it.
    const auto done = [&](const std::string& name, const MemberOutcome& outcome) {
        if (!outcome.ok()) {
            log.error("%s", "Error extracting " + name + ": " + outcome.error());
            failures.insert_or_assign(name, outcome.error());
        }
        bar.advance(bad.size_at(bad.position(name).value()));
    };
    const auto fail_all = [&](const std::string& error) {
        for (const auto& [path, info] : bad) done(std::string(path), MemberOutcome::failed(error));
    };
    std::optional<SafeDiskWriter> writer;
    try {
        writer.emplace(dest, false, leftovers);
    } catch (const std::system_error& e) {
        return fail_all("Cannot create the destination: " + e.code().message());
    }

    // The writer gives each file its manifest time before the file takes its name.
    if (const auto selection = blocks_for(archive_path, bad); selection && !selection->whole_archive) {
        Wanted wanted;
        for (const auto& [path, info] : bad)
            wanted.emplace(path, ExpectedContent{static_cast<std::uint64_t>(info.size), info.hash, info.mtime});
        wanted = extract_from_indexed_blocks(archive_path, *selection, *writer, std::move(wanted), done);
        if (wanted.empty()) return;
        std::optional<ArchiveReader> whole;
        try {
            whole.emplace(ArchiveReader::open_tar_xz(archive_path));
        } catch (const ArchiveReadError& e) {
            for (const auto& [name, expected] : wanted) done(name, MemberOutcome::failed(e.what()));
            return;
        }
        return extract_members(*whole, *writer, std::move(wanted), {}, done);
    }
    std::optional<ArchiveReader> reader;
    try {
        reader.emplace(ArchiveReader::open_tar_xz(archive_path));
    } catch (const ArchiveReadError& e) {
        // Damage at the very start of the data: nothing can be extracted, which the list tells.
        return fail_all(e.what());
    }
    extract_members(*reader, *writer, bad, done, written);
}

}  // namespace

std::size_t extract_tar_xz(const fs::path& archive_path, const fs::path& dest, const ArchiveManifest& manifest) {
    expect_readable(archive_path);
    // From the first check to the last, so that no other run changes what this one checks.
    const auto lock = lock_destination(dest);
    std::vector<std::size_t> bad_entries = bad_positions(manifest.binaries, dest);
    if (bad_entries.empty()) return 0;
    // Into an empty destination every entry is bad: the manifest's own map serves, without a copy.
    FileInfos some_bad;
    if (bad_entries.size() < manifest.binaries.size())
        for (const std::size_t i : bad_entries) some_bad.insert_or_assign(manifest.binaries[i]);
    const FileInfos& bad = bad_entries.size() < manifest.binaries.size() ? some_bad : manifest.binaries;
    std::vector<std::size_t>().swap(bad_entries);

    std::int64_t total = 0;
    for (const auto& [path, info] : bad) total += info.size;
    inform(std::to_string(bad.size()) + " files (" + std::to_string(total) + " bytes) to be decompressed.");
    // The files written are checked again by their identities, which the writer took after it
    // checked their sizes and digests itself; reading them back would only read the page cache.
    std::vector<std::uint64_t> written(bad.size());
    FailureReasons failures;
    decompress(archive_path, dest, bad, total,
               lock ? SafeDiskWriter::Leftovers::remove : SafeDiskWriter::Leftovers::keep, written, failures);

    const FileInfos still_bad = files_to_be_decompressed(bad, dest, written);
    if (!still_bad.empty()) {
        // Each file with the reason it failed, so that a full disk does not read as a damaged archive.
        std::vector<std::string> names;
        for (const auto& [path, info] : still_bad) {
            const auto failure = failures.find(std::string(path));
            names.push_back(std::string(path) + ": " +
                            (failure != failures.end() ? failure->second : "changed after it was written"));
        }
        const std::string text = format_in_lines("Failed to decompress:", names, ":", DISPLAY_LIMIT, "file");
        extract_logger().error("%s", text);
        throw core::UserError(text);
    }
    return bad.size();
}

}  // namespace kelomanager
