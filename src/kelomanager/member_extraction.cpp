#include "kelomanager/member_extraction.hpp"

#include <archive.h>
#include <archive_entry.h>

#include "Core/FileTools/path_text.hpp"
#include "Core/interrupt.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/safe_disk_writer.hpp"

namespace kelomanager {

void extract_members(ArchiveReader& reader, SafeDiskWriter& writer,
                     std::unordered_map<std::string, ExpectedContent> wanted, const MemberBeforeRename& before_rename,
                     const MemberDone& done) {
    std::string archive_error;
    try {
        while (!wanted.empty()) {
            core::check_interrupt();
            archive_entry* entry = reader.next_entry();
            if (!entry) break;
            const auto it = wanted.find(ArchiveReader::member_name(entry));
            if (it == wanted.end()) continue;
            const std::string name = it->first;
            const ExpectedContent expected = std::move(it->second);
            wanted.erase(it);
            std::string error;
            try {
                writer.write_file(reader, entry, name, &expected, [&](const std::filesystem::path& temp) {
                    if (before_rename) before_rename(name, temp);
                });
            } catch (const ArchiveReadError& e) {
                done(name, e.what());
                throw;
            } catch (const std::exception& e) {
                // Any ordinary failure of one member (the disk, the checks, setting its time).
                error = e.what();
            }
            done(name, error);
        }
    } catch (const ArchiveReadError& e) {
        archive_error = e.what();
    }
    const std::string missing =
        archive_error.empty() ? "Not found in " + core::filetools::path_to_utf8(reader.path()) : archive_error;
    for (const auto& [name, expected] : wanted) done(name, missing);
}

void extract_all_members(ArchiveReader& reader, SafeDiskWriter& writer, const MemberWritten& done) {
    while (archive_entry* entry = reader.next_entry()) {
        core::check_interrupt();
        const std::string name = ArchiveReader::member_name(entry);
        const auto type = archive_entry_filetype(entry);
        // Archives made from inside a directory may hold that directory itself: it is the destination.
        if (type == AE_IFDIR && (name.empty() || name == ".")) continue;
        std::uintmax_t size = 0;
        std::string error;
        try {
            switch (type) {
                case AE_IFDIR: writer.write_directory(entry, name); break;
                case AE_IFREG: size = writer.write_file(reader, entry, name); break;
                default: error = "Only files and directories are extracted"; break;
            }
        } catch (const ArchiveReadError&) {
            throw;
        } catch (const std::exception& e) {
            error = e.what();
        }
        done(name, size, error);
    }
    for (const auto& [name, error] : writer.finish()) done(name, 0, error);
}

}  // namespace kelomanager
