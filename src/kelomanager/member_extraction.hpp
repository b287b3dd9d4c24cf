#pragma once
// One pass over an archive that writes the wanted members and reports each of them once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "Core/FileTools/dir_handle.hpp"
#include "kelomanager/safe_disk_writer.hpp"

namespace kelomanager {

class ArchiveReader;
class FileInfos;

/// How one member ended: written, or not written for a reason.
class MemberOutcome {
public:
    static MemberOutcome written() { return MemberOutcome(); }
    static MemberOutcome failed(std::string reason) { return MemberOutcome(std::move(reason)); }

    bool ok() const { return !reason_.has_value(); }
    /// Why the member was not written; only for an outcome that is not ok().
    const std::string& error() const { return reason_.value(); }

    friend bool operator==(const MemberOutcome&, const MemberOutcome&) = default;

private:
    MemberOutcome() = default;
    explicit MemberOutcome(std::string reason) : reason_(std::move(reason)) {}
    std::optional<std::string> reason_;
};

/// Called once for each wanted name with how it ended.
using MemberDone = std::function<void(const std::string& name, const MemberOutcome& outcome)>;
/// Called with a wanted member's complete temporary file before it takes its final name.
using MemberBeforeRename = std::function<void(const std::string& name, const std::filesystem::path& temp_file)>;

/// Reads `reader` once, in archive order, and writes every member whose name is a key of
/// `wanted` through `writer`, checked against the content given for it; other members are
/// skipped, and reading stops as soon as every wanted member is written. A wanted name the
/// archive does not hold, or that could not be read because the archive is damaged, is
/// reported with an error. `done` is called exactly once per wanted name. A user break
/// (core::UserBreak) is answered inside members too and ends the pass.
void extract_members(ArchiveReader& reader, SafeDiskWriter& writer,
                     std::unordered_map<std::string, ExpectedContent> wanted, const MemberBeforeRename& before_rename,
                     const MemberDone& done);

/// The same with the entries of `wanted`: each member must have its entry's size and digest,
/// and gets its modification time before it takes its name. Needs no memory beyond a bit per
/// entry, as the entries are found through the map's own index. `written`, when given, must
/// hold a place per entry, and receives the fingerprint of the identity of each file written
/// (`core::filetools::fingerprint`; 0 stands for none).
void extract_members(ArchiveReader& reader, SafeDiskWriter& writer, const FileInfos& wanted, const MemberDone& done,
                     std::span<std::uint64_t> written = {});

/// Writes every member of `reader` (directories and regular files; other kinds are refused;
/// the root directory "." is skipped) through `writer`, then sets the directories' times.
/// `done` is called once per member with its name, the size written and how it ended. Throws
/// ArchiveReadError when the archive cannot be read any further.
using MemberWritten = std::function<void(const std::string& name, std::uintmax_t size, const MemberOutcome& outcome)>;
void extract_all_members(ArchiveReader& reader, SafeDiskWriter& writer, const MemberWritten& done);

}  // namespace kelomanager
