/*
 * Carries out kelopack's two commands: run parses the arguments into an ArchiveJob or an
 * InstallerJob, and make_archive or make_installer does the work. Both list the regular files
 * below SOURCE_DIR, record each file's info in a manifest, and check that the manager's own reader
 * accepts it before writing anything. An archive job writes the archive, then the manifest, into
 * OUTPUT_DIR. An installer job writes the manifest into SOURCE_DIR and, given a stub, then packs
 * that directory into one executable.
 */
#include "kelopack.hpp"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <stdexcept>

#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/tree_files.hpp"
#include "Core/Pack/packed_executable_writer.hpp"
#include "Platform/Os/path_text.hpp"
#include "kelomanager/block_index.hpp"
#include "kelomanager/manifest_file.hpp"

namespace kelopack {
namespace fs = std::filesystem;
using core::filetools::RelPath;

// Drops the listed files equal to an entry of exclude; an entry that names no listed file has no
// effect.
std::vector<RelPath> list_files(const fs::path& dir, const std::vector<RelPath>& exclude) {
    std::vector<RelPath> files = core::filetools::regular_files_below(dir);
    std::erase_if(files,
                  [&](const RelPath& rel) { return std::find(exclude.begin(), exclude.end(), rel) != exclude.end(); });
    return files;
}

namespace {

// Keyed by relative path, so a path listed twice keeps its last entry.
kelomanager::FileInfos file_infos(const fs::path& dir, const std::vector<RelPath>& files) {
    const kelomanager::GetFileInfo get_file_info;
    kelomanager::FileInfos infos;
    for (const auto& rel : files) infos.insert_or_assign(rel, get_file_info(dir / rel));
    return infos;
}

// Files of the output that would otherwise be packed into themselves.
std::vector<RelPath> outputs_inside(const fs::path& source_dir, const fs::path& output_dir,
                                    const std::vector<std::string>& names) {
    // Canonical as far as the paths exist, so that relative, dotted or linked spellings of one
    // directory compare equal.
    const fs::path source = fs::weakly_canonical(source_dir);
    const fs::path output = fs::weakly_canonical(output_dir);
    // The output lies at or below the source only when all of the source's elements begin the
    // output's path. For source /s, an output of /s/out gives out/NAME, /s itself gives NAME, and
    // /t gives an empty list.
    const auto [s, o] = std::mismatch(source.begin(), source.end(), output.begin(), output.end());
    if (s != source.end()) return {};
    std::vector<RelPath> out;
    for (const auto& name : names) out.emplace_back(core::filetools::PathPiece(fs::relative(output / name, source)));
    return out;
}

// Every name the manager would refuse (a control character, say) is refused here, before
// anything is written: the manifest is read back by the manager's own reader.
template <class Manifest>
void check_as_manager_reads(const Manifest& manifest, const fs::path& source_dir) {
    // Round-trips the manifest through JSON and discards the result; the reader throws on anything
    // it refuses.
    try {
        (void)kelomanager::from_json<Manifest>(kelomanager::to_json(manifest));
    } catch (const std::exception& e) {
        throw std::runtime_error("The files of " + core::filetools::native_text(source_dir) +
                                 " cannot be shipped: the manager would refuse their manifest: " + e.what());
    }
}

}  // namespace

// Writes nothing until the manifest has passed the check. The manifest is written only after
// write_archive returns, so a failed archive leaves no manifest behind.
kelomanager::ArchiveManifest make_archive(const ArchiveJob& job) {
    const std::string archive_name =
        job.archive_name.value_or(job.format == ArchiveFormat::TarXz ? "Ostrel.tar.xz" : "Ostrel.7z");
    // The block index's name is derived from the archive name, so when OUTPUT_DIR is SOURCE_DIR or
    // lies below it, both archive outputs and the manifest are left out.
    const auto files = list_files(
        job.source_dir,
        outputs_inside(job.source_dir, job.output_dir,
                       {archive_name, platform::os::path_to_utf8(kelomanager::block_index_path(archive_name)),
                        kelomanager::MANIFEST_FILE_NAME}));
    kelomanager::ArchiveManifest manifest;
    manifest.app_name = job.app_name;
    manifest.app_version = job.app_version;
    manifest.archive_file = RelPath(archive_name);
    manifest.archive_type =
        job.format == ArchiveFormat::TarXz ? kelomanager::ArchiveType::Lzma : kelomanager::ArchiveType::SevenZip;
    manifest.binaries = file_infos(job.source_dir, files);
    check_as_manager_reads(manifest, job.source_dir);
    fs::create_directories(job.output_dir);
    write_archive(job.source_dir, files, job.output_dir / archive_name, job.format, job.xz);
    kelomanager::write_manifest_file(job.output_dir / kelomanager::MANIFEST_FILE_NAME, manifest);
    return manifest;
}

// A manifest left in SOURCE_DIR by an earlier run is not listed, and is overwritten below, so a
// rerun lists the same files.
kelomanager::InstallerManifest make_installer_manifest(const InstallerJob& job) {
    const auto files = list_files(job.source_dir, {RelPath(kelomanager::MANIFEST_FILE_NAME)});
    kelomanager::InstallerManifest manifest;
    manifest.parent_app = job.parent_app;
    manifest.app_version = job.app_version;
    manifest.binaries = file_infos(job.source_dir, files);
    check_as_manager_reads(manifest, job.source_dir);
    kelomanager::write_manifest_file(job.source_dir / kelomanager::MANIFEST_FILE_NAME, manifest);
    return manifest;
}

// Both missing pieces are collected before throwing, so one message names them all, e.g. "missing:
// kelomanager or kelomanager.exe, .kelomanager/_velkor/manifest.json".
void check_manager_dir(const fs::path& source_dir) {
    std::vector<std::string> missing;
    if (!fs::is_regular_file(source_dir / "kelomanager") && !fs::is_regular_file(source_dir / "kelomanager.exe"))
        missing.emplace_back("kelomanager or kelomanager.exe");
    const auto archive_manifest = fs::path(".kelomanager") / "_velkor" / kelomanager::MANIFEST_FILE_NAME;
    if (!fs::is_regular_file(source_dir / archive_manifest)) missing.emplace_back(".kelomanager/_velkor/manifest.json");
    if (missing.empty()) return;
    std::string text;
    for (const auto& m : missing) text += (text.empty() ? "" : ", ") + m;
    throw std::runtime_error(core::filetools::path_to_utf8(source_dir) +
                             " holds no manager to install (missing: " + text + ")");
}

// Every check comes first, so a refused job writes nothing. The manifest is written into
// SOURCE_DIR before packing, so it is there when that directory is packed.
kelomanager::InstallerManifest make_installer(const InstallerJob& job) {
    if (job.stub) check_manager_dir(job.source_dir);
    if (job.output) {
        // An installer written inside its own source would be listed and packed by the next run.
        const fs::path source = fs::weakly_canonical(job.source_dir);
        const fs::path output = fs::weakly_canonical(*job.output);
        // An output equal to SOURCE_DIR itself is refused too.
        if (std::mismatch(source.begin(), source.end(), output.begin(), output.end()).first == source.end())
            throw std::runtime_error("The installer " + core::filetools::path_to_utf8(*job.output) +
                                     " would lie inside SOURCE_DIR; write it elsewhere");
    }
    auto manifest = make_installer_manifest(job);
    if (job.stub && job.output)
        core::pack::write_packed_executable(*job.stub, job.source_dir, INSTALLER_PAYLOAD_DIR, *job.output);
    return manifest;
}

namespace {

constexpr const char* USAGE =
    "usage: kelopack archive SOURCE_DIR OUTPUT_DIR [--format tar.xz|7z] [--app-name NAME]\n"
    "                        [--app-version \"MAJOR.MINOR[ PATCH]\"] [--archive-name NAME]\n"
    "                        [--block-size MIB] [--large-block-size MIB] [--preset 0-9]\n"
    "                        [--filter x86|arm64|none] [--threads N]\n"
    "       kelopack installer SOURCE_DIR [--parent-app NAME] [--app-version \"MAJOR.MINOR[ PATCH]\"]\n"
    "                          [--stub INSTALL_KELOMANAGER --output FILE]\n";

// Errors in the command line itself, which run answers with the usage text and exit code 2 rather
// than 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Digits only: an empty text, a sign, spaces, trailing characters ("12x") or a value above
// 4294967295 all give a UsageError.
std::uint32_t whole_number(const std::string& option, const std::string& text) {
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError(option + " expects a whole number, got '" + text + "'");
    return n;
}

}  // namespace

// Splits the arguments into positional ones and options (--name=value or --name value; a repeated
// option keeps its last value). Each command then takes the options it knows, and any option left
// over is unknown.
int run(const std::vector<std::string>& args) {
    try {
        std::vector<std::string> positional;
        std::map<std::string, std::string> options;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "-h" || a == "--help") {
                std::cout << USAGE;
                return 0;
            }
            if (!a.starts_with("--")) {
                positional.push_back(a);
                continue;
            }
            const std::size_t eq = a.find('=');
            if (eq != std::string::npos) {
                options[a.substr(0, eq)] = a.substr(eq + 1);
            } else {
                // The next argument is the value whatever it looks like: "--format --threads"
                // takes "--threads" as the format.
                if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
                options[a] = args[++i];
            }
        }
        // Each option is erased as it is read, so what remains after a command has taken its own
        // is unknown.
        const auto take = [&](const std::string& name) -> std::optional<std::string> {
            const auto it = options.find(name);
            if (it == options.end()) return std::nullopt;
            std::string v = it->second;
            options.erase(it);
            return v;
        };
        const auto version = [&]() -> std::optional<kelomanager::AppVersion> {
            const auto text = take("--app-version");
            if (!text) return std::nullopt;
            try {
                return kelomanager::parse_app_version(*text);
            } catch (const std::invalid_argument& e) {
                throw UsageError(e.what());
            }
        };
        // The command is the first positional argument wherever it stands: "kelopack --format 7z
        // archive S O" works as well.
        if (positional.empty()) throw UsageError("missing command");
        const std::string command = positional.front();
        if (command == "archive") {
            if (positional.size() != 3) throw UsageError("archive needs SOURCE_DIR and OUTPUT_DIR");
            ArchiveJob job;
            job.source_dir = positional[1];
            job.output_dir = positional[2];
            if (const auto f = take("--format")) {
                try {
                    job.format = parse_archive_format(*f);
                } catch (const std::invalid_argument& e) {
                    throw UsageError(e.what());
                }
            }
            if (const auto v = take("--app-name")) job.app_name = *v;
            if (const auto v = version()) job.app_version = *v;
            if (const auto v = take("--archive-name")) job.archive_name = *v;
            // MiB are shifted into bytes in 64 bits, so even 4294967295 fits; 1 becomes 1048576.
            if (const auto v = take("--block-size"))
                job.xz.block_size = std::uint64_t{whole_number("--block-size", *v)} << 20;
            if (const auto v = take("--large-block-size"))
                job.xz.large_block_size = std::uint64_t{whole_number("--large-block-size", *v)} << 20;
            if (const auto v = take("--preset")) job.xz.preset = whole_number("--preset", *v);
            if (const auto v = take("--threads")) job.xz.threads = whole_number("--threads", *v);
            if (const auto v = take("--filter")) {
                try {
                    job.xz.filter = parse_branch_filter(*v);
                } catch (const std::invalid_argument& e) {
                    throw UsageError(e.what());
                }
            }
            if (job.xz.block_size == 0) throw UsageError("--block-size must be at least 1");
            // Reports one leftover option, the first in the map's sorted order.
            if (!options.empty()) throw UsageError("unknown option " + options.begin()->first);
            const auto manifest = make_archive(job);
            std::cout << "Packed " << manifest.binaries.size() << " files into "
                      << platform::os::path_to_utf8(job.output_dir / manifest.archive_file) << "\n";
        } else if (command == "installer") {
            if (positional.size() != 2) throw UsageError("installer needs SOURCE_DIR");
            InstallerJob job;
            job.source_dir = positional[1];
            if (const auto v = take("--parent-app")) job.parent_app = *v;
            if (const auto v = version()) job.app_version = *v;
            if (const auto v = take("--stub")) job.stub = core::filetools::utf8_to_path(*v);
            if (const auto v = take("--output")) job.output = core::filetools::utf8_to_path(*v);
            // With neither --stub nor --output, the command writes only the manifest.
            if (job.stub.has_value() != job.output.has_value()) throw UsageError("--stub and --output go together");
            if (!options.empty()) throw UsageError("unknown option " + options.begin()->first);
            const auto manifest = make_installer(job);
            std::cout << "Listed " << manifest.binaries.size() << " files in "
                      << platform::os::path_to_utf8(job.source_dir / kelomanager::MANIFEST_FILE_NAME) << "\n";
            if (job.output) std::cout << "Wrote the installer " << core::filetools::path_to_utf8(*job.output) << "\n";
        } else {
            throw UsageError("unknown command '" + command + "'");
        }
        return 0;
    } catch (const UsageError& e) {
        std::cerr << USAGE << "kelopack: error: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "kelopack: error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace kelopack
