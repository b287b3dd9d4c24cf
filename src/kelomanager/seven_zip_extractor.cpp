#include "kelomanager/seven_zip_extractor.hpp"

#include <vector>

#include "Core/FileTools/path_text.hpp"
#include "Core/errors.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/extract.hpp"
#include "kelomanager/extract_log.hpp"
#include "kelomanager/format_in_lines.hpp"
#include "kelomanager/member_extraction.hpp"
#include "kelomanager/safe_disk_writer.hpp"
#include "velkor/detail/vq/progress_ctx.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

void extract_7z(const fs::path& archive_path, const fs::path& dest, const UpdateProgressCallback& listener) {
    const auto log = extract_logger();
    ArchiveReader reader = ArchiveReader::open_7z(archive_path);
    std::vector<std::string> failed;
    listener(ExtractEvent::PrepareStart);
    try {
        SafeDiskWriter writer(dest, true);
        extract_all_members(reader, writer,
                            [&](const std::string& name, std::uintmax_t size, const std::string& error) {
                                if (!error.empty()) {
                                    log.error("%s", "Error extracting " + name + ": " + error);
                                    failed.push_back(name);
                                    return;
                                }
                                listener(ExtractEvent::FileWritten, static_cast<std::int64_t>(size));
                            });
    } catch (const ArchiveReadError& e) {
        log.error("%s", "Error extracting " + core::filetools::path_to_utf8(archive_path) + ": " + e.what());
        failed.push_back(core::filetools::path_to_utf8(archive_path));
    } catch (const std::system_error& e) {
        log.error("%s", "Error extracting into " + core::filetools::path_to_utf8(dest) + ": " + e.what());
        failed.push_back(core::filetools::path_to_utf8(dest));
    }
    listener(ExtractEvent::PostProcess);
    // Files the archive could not give are a failure, never a success.
    if (!failed.empty()) {
        const std::string text = format_in_lines("Failed to decompress:", failed, ":", DISPLAY_LIMIT, "file");
        log.error("%s", text);
        throw core::UserError(text);
    }
}

void extract_7z_with_progress(const fs::path& archive_path, const fs::path& dest, const ArchiveManifest& manifest) {
    std::int64_t total = 0;
    for (const auto& [path, info] : manifest.binaries) total += info.size;
    platform::term::ProgressSettings settings;
    settings.transient = true;
    const auto bar = vq::progress_ctx("Decompressing...", total, settings);
    extract_7z(archive_path, dest, UpdateProgressCallback(bar.advance_function()));
}

}  // namespace kelomanager
