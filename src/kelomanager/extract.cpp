#include "kelomanager/extract.hpp"

#include <stdexcept>
#include <string>
#include <system_error>

#include "Core/FileTools/path_text.hpp"
#include "Core/heap.hpp"
#include "Core/resource_path.hpp"
#include "Platform/Os/file_type_text.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/extract_log.hpp"
#include "kelomanager/manifest_file.hpp"
#include "kelomanager/program_names.hpp"
#include "kelomanager/seven_zip_extractor.hpp"
#include "kelomanager/tar_xz_extractor.hpp"
#include "velkor/detail/vq/echo_indent.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

namespace {

// The archive readers open the file with a blocking open: a FIFO would stop the run for good and
// a device would be read as if it were the archive. The type is checked first, links followed.
void expect_archive_file(const fs::path& archive_path) {
    const std::string name = "Cannot open archive " + core::filetools::path_to_utf8(archive_path) + ": ";
    std::error_code ec;
    const fs::file_status status = fs::status(archive_path, ec);
    if (ec) throw ArchiveReadError(name + ec.message());
    if (!fs::is_regular_file(status))
        throw ArchiveReadError(name + "it is " + platform::os::file_type_text(status.type()));
}

}  // namespace

fs::path ostrel_binaries_dir() { return core::get_resource_path(BIN_DIR_NAME) / OSTREL_BINARIES_SUBDIR_NAME; }

std::optional<std::size_t> extract_archive(const fs::path& archive_path, std::optional<ArchiveType> archive_type,
                                           const fs::path& dest, const ArchiveManifest& manifest) {
    if (!archive_type) throw std::invalid_argument("The manifest names no archive type (null): no extractor for it");
    expect_archive_file(archive_path);
    switch (*archive_type) {
        case ArchiveType::Lzma: return extract_tar_xz(archive_path, dest, manifest);
        case ArchiveType::SevenZip: extract_7z_with_progress(archive_path, dest, manifest); return std::nullopt;
    }
    throw std::logic_error("unknown archive type");
}

void extract(const fs::path& given_dest, const std::optional<fs::path>& source_dir) {
    // "." components say nothing ("/d/." is "/d"); ".." and links stay as given.
    fs::path dest;
    for (const auto& part : given_dest)
        if (part != "." && !part.empty()) dest /= part;
    inform("Extracting Ostrel binaries to " + core::filetools::path_to_utf8(dest) + "...");
    // The xz decoder allocates and frees a block's buffers for every block.
    core::return_large_blocks_to_system();
    std::optional<std::size_t> result;
    {
        const auto indent = vq::echo_indent().scope();
        const fs::path source = source_dir.value_or(ostrel_binaries_dir());
        const fs::path manifest_path = source / MANIFEST_FILE_NAME;
        const auto log = extract_logger();
        log.debug("Reading manifest file %s", manifest_path);
        const auto manifest = read_manifest_file<ArchiveManifest>(manifest_path);
        const fs::path archive_path = source / manifest.archive_file;
        log.info("Extracting %s files from %s to %s", static_cast<std::int64_t>(manifest.binaries.size()), archive_path,
                 dest);
        result = extract_archive(archive_path, manifest.archive_type, dest, manifest);
    }
    inform(result && *result == 0 ? "Binaries already extracted." : "Binaries extracted successfully.");
}

}  // namespace kelomanager
