/*
 * Drives one sequential pass over an archive, writing members through a SafeDiskWriter and
 * reporting each outcome through a callback. Two kinds of wanted set share one abstract interface,
 * so a single loop serves both: a hash map keyed by name, and a manifest's FileInfos tracked with
 * one bit per entry. That loop takes each entry's name out of the wanted set, writes the member,
 * and hands the written file's identity back to the set. When reading ends it reports every name
 * still wanted as failed, quoting the archive's read error if reading broke off. A second loop
 * writes every member, directories and regular files, and then reports the pairs returned by the
 * writer's finish().
 */
#include "kelomanager/member_extraction.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <optional>
#include <vector>

#include "Core/FileTools/path_text.hpp"
#include "Core/interrupt.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/file_info.hpp"
#include "kelomanager/safe_disk_writer.hpp"

namespace kelomanager {

namespace {

// The members still wanted, however they are held; each is taken once.
class WantedMembers {
public:
    virtual ~WantedMembers() = default;
    virtual bool empty() const = 0;
    /// Takes `name` out: what it must hold, or nothing when it is not (or no longer) wanted.
    virtual std::optional<ExpectedContent> take(const std::string& name) = 0;
    // Visits only the names never taken; the loop calls it once, after reading ends, to report
    // each of them as failed.
    virtual void for_each_left(const std::function<void(const std::string&)>& f) const = 0;
    /// `name`, just taken, is written: this is its file's identity.
    virtual void written(const std::string& name, const std::optional<core::filetools::FileIdentity>& identity) {
        (void)name;
        (void)identity;
    }
};

// Owns its map: take() erases the name, so a second member of the same name later in the archive
// finds nothing and is skipped.
class WantedMap final : public WantedMembers {
public:
    explicit WantedMap(std::unordered_map<std::string, ExpectedContent> wanted) : wanted_(std::move(wanted)) {}
    bool empty() const override { return wanted_.empty(); }
    std::optional<ExpectedContent> take(const std::string& name) override {
        const auto it = wanted_.find(name);
        if (it == wanted_.end()) return std::nullopt;
        // Moved out before erase(), because erasing destroys the element the iterator points to.
        ExpectedContent expected = std::move(it->second);
        wanted_.erase(it);
        return expected;
    }
    void for_each_left(const std::function<void(const std::string&)>& f) const override {
        for (const auto& [name, expected] : wanted_) f(name);
    }

private:
    std::unordered_map<std::string, ExpectedContent> wanted_;
};

// The manifest's entries themselves, found through the map's own index: one bit per entry.
class WantedInfos final : public WantedMembers {
public:
    // taken_ starts as all false and left_ as the entry count. wanted_ is only a reference, so the
    // FileInfos must outlive this object. identities_ may be empty, and then written() records
    // nothing.
    WantedInfos(const FileInfos& wanted, std::span<std::uint64_t> identities)
        : wanted_(wanted), identities_(identities), taken_(wanted.size()), left_(wanted.size()) {}
    bool empty() const override { return left_ == 0; }
    std::optional<ExpectedContent> take(const std::string& name) override {
        const auto position = wanted_.position(name);
        // A name missing from the manifest, or an entry already taken, yields nothing, so a
        // repeated member is skipped as in WantedMap.
        if (!position || taken_[*position]) return std::nullopt;
        taken_[*position] = true;
        --left_;
        // Copied because wanted_ is const; the copy's hash can then be moved into the result.
        FileInfo info = wanted_[*position].info;
        // Unlike the map form, the result carries the entry's mtime as well as the size cast to
        // the unsigned width and the hash.
        return ExpectedContent{static_cast<std::uint64_t>(info.size), std::move(info.hash), info.mtime};
    }
    void for_each_left(const std::function<void(const std::string&)>& f) const override {
        // Walks positions in index order, so members the archive lacks are reported in manifest
        // order, as the manifest test expects.
        for (std::size_t i = 0; i < wanted_.size(); ++i)
            if (!taken_[i]) f(std::string(wanted_[i].path));
    }
    void written(const std::string& name, const std::optional<core::filetools::FileIdentity>& identity) override {
        // value() cannot fail here, because written() is only called after take() succeeded for
        // the same name. If the writer reports no identity, the slot keeps whatever the caller put
        // there.
        if (identity && !identities_.empty())
            identities_[wanted_.position(name).value()] = core::filetools::fingerprint(*identity);
    }

private:
    const FileInfos& wanted_;
    std::span<std::uint64_t> identities_;
    std::vector<bool> taken_;
    std::size_t left_;
};

// Ends as soon as nothing more is wanted, so the rest of the archive is never decoded.
void extract_wanted(ArchiveReader& reader, SafeDiskWriter& writer, WantedMembers& wanted,
                    const MemberBeforeRename& before_rename, const MemberDone& done) {
    // Set only when reading the archive failed; its text then replaces "Not found in" for every
    // name left unreported.
    std::optional<std::string> archive_error;
    try {
        while (!wanted.empty()) {
            // Checked before every entry, skipped ones included, so a long scan through unwanted
            // members still answers a break.
            core::check_interrupt();
            archive_entry* entry = reader.next_entry();
            if (!entry) break;
            const std::string name = ArchiveReader::member_name(entry);
            // The name is taken before the write, so it cannot be reported again even if the write
            // fails.
            const std::optional<ExpectedContent> expected = wanted.take(name);
            if (!expected) continue;
            MemberOutcome outcome = MemberOutcome::written();
            try {
                SafeDiskWriter::BeforeRename call_before_rename;
                // Wraps the hook to add the member's name, which the writer's hook does not
                // receive; an empty hook stays empty.
                if (before_rename)
                    call_before_rename = [&](const std::filesystem::path& temp) { before_rename(name, temp); };
                // expected lives until the end of this iteration, so the pointer stays valid for
                // the whole of write_file().
                writer.write_file(reader, entry, name, &*expected, call_before_rename);
                // Asked right after write_file(), so the identity belongs to this member and not a
                // later one.
                wanted.written(name, writer.last_written());
            } catch (const ArchiveReadError& e) {
                // The member being written has already been taken out of the set, so it must be
                // reported here. Otherwise neither this report nor the final one would cover it.
                done(name, MemberOutcome::failed(e.what()));
                throw;
            } catch (const std::exception& e) {
                // Any ordinary failure of one member (the disk, the checks, setting its time).
                outcome = MemberOutcome::failed(e.what());
            }
            done(name, outcome);
        }
    } catch (const ArchiveReadError& e) {
        // A damaged archive ends the pass without throwing; the names not yet taken are all
        // reported below with this text.
        archive_error = e.what();
    }
    // One outcome, built once, is shared by every name left.
    const MemberOutcome missing = MemberOutcome::failed(
        archive_error ? *archive_error : "Not found in " + core::filetools::path_to_utf8(reader.path()));
    wanted.for_each_left([&](const std::string& name) { done(name, missing); });
}

}  // namespace

void extract_members(ArchiveReader& reader, SafeDiskWriter& writer,
                     std::unordered_map<std::string, ExpectedContent> wanted, const MemberBeforeRename& before_rename,
                     const MemberDone& done) {
    // The map is consumed: each take() erases from this copy.
    WantedMap members(std::move(wanted));
    extract_wanted(reader, writer, members, before_rename, done);
}

void extract_members(ArchiveReader& reader, SafeDiskWriter& writer, const FileInfos& wanted, const MemberDone& done,
                     std::span<std::uint64_t> written) {
    WantedInfos members(wanted, written);
    // This form passes no before-rename hook.
    extract_wanted(reader, writer, members, {}, done);
}

void extract_all_members(ArchiveReader& reader, SafeDiskWriter& writer, const MemberWritten& done) {
    // Unlike the selective loop, nothing here limits the pass: it runs until next_entry() returns
    // null.
    while (archive_entry* entry = reader.next_entry()) {
        core::check_interrupt();
        const std::string name = ArchiveReader::member_name(entry);
        const auto type = archive_entry_filetype(entry);
        // Archives made from inside a directory may hold that directory itself: it is the destination.
        if (type == AE_IFDIR && (name.empty() || name == ".")) continue;
        // Stays 0 for directories and for refused or failed members.
        std::uintmax_t size = 0;
        MemberOutcome outcome = MemberOutcome::written();
        try {
            switch (type) {
                case AE_IFDIR: writer.write_directory(entry, name); break;
                case AE_IFREG: size = writer.write_file(reader, entry, name); break;
                // Links and other kinds fail alone; the pass goes on with the next member.
                default: outcome = MemberOutcome::failed("Only files and directories are extracted"); break;
            }
        } catch (const ArchiveReadError&) {
            // A read error leaves this function at once, so finish() is not called and later
            // members get no report.
            throw;
        } catch (const std::exception& e) {
            outcome = MemberOutcome::failed(e.what());
        }
        done(name, size, outcome);
    }
    // Each pair returned by finish() is reported as a failure with size 0.
    for (const auto& [name, error] : writer.finish()) done(name, 0, MemberOutcome::failed(error));
}

}  // namespace kelomanager
