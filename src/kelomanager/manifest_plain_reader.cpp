/*
 * Reads a manifest in one pass over pull-reader events straight into its record. It accepts only
 * the exact plain shape and gives up with nothing at the first event it does not expect.
 * PlainReader::object drives every level: it matches keys against a fixed list, refuses unknown
 * and repeated ones, and requires them all before the closing brace. Binaries keys take a
 * byte-table check, is_plain_manifest_path, before falling back to structure_manifest_path.
 */
#include "kelomanager/manifest_plain_reader.hpp"

#include <array>
#include <bitset>
#include <stdexcept>
#include <string>

#include "Platform/Value/iso_datetime.hpp"
#include "kelomanager/manifest_structure.hpp"

namespace kelomanager {

namespace {

using platform::json::PullReader;
using Event = PullReader::Event;

class PlainReader {
public:
    // Holds only a reference to the pull reader, which must outlive it; every method consumes the
    // next events from it.
    explicit PlainReader(PullReader& in) : in_(in) {}

    /// Reads an object holding each of `keys` exactly once, calling `member` with the index of
    /// each key, which reads the value; false on anything else, or when `member` says so.
    template <std::size_t N, class Member>
    bool object(const std::array<std::string_view, N>& keys, Member&& member) {
        if (in_.next() != Event::BeginObject) return false;
        std::bitset<N> seen;
        for (;;) {
            const Event event = in_.next();
            // A closing brace succeeds only if every key was seen, so "{}" fails for any key list.
            if (event == Event::EndObject) return seen.all();
            if (event != Event::Key) return false;
            const std::string_view key = in_.text();
            std::size_t index = 0;
            while (index < N && !(keys[index].size() == key.size() && keys[index] == key)) ++index;
            if (index == N) return false;
            // A key given twice fails, leaving such text to the fallback reader.
            if (seen[index]) return false;
            seen[index] = true;
            // The callback must consume the key's whole value itself; a false result from it ends
            // the object read.
            if (!member(index)) return false;
        }
    }

    // Only a JSON string is taken; numbers, null and nested values fail.
    bool text(std::string& out) {
        if (in_.next() != Event::Text) return false;
        out = in_.text();
        return true;
    }

    bool app_version(AppVersion& version) {
        static constexpr std::array<std::string_view, 3> KEYS{"major", "minor", "patch"};
        return object(KEYS, [&](std::size_t key) {
            // Key 0 is major and key 1 is minor, both of which must be JSON integers; key 2 is the
            // patch.
            const Event event = in_.next();
            // For the patch, null clears it, a string sets it, and anything else fails.
            if (key == 2) {
                if (event == Event::Null) version.patch.reset();
                if (event == Event::Text) version.patch = in_.text();
                return event == Event::Null || event == Event::Text;
            }
            (key == 0 ? version.major : version.minor) = in_.integer();
            // The integer is stored before the event is checked. A non-integer event fails the
            // whole read, so that stored value is never used.
            return event == Event::Integer;
        });
    }

    bool path(core::filetools::RelPath& out) {
        if (in_.next() != Event::Text) return false;
        try {
            // The archive file always goes through structure_manifest_path, which throws
            // invalid_argument for a path it refuses.
            out = structure_manifest_path(platform::Value(in_.text()));
        } catch (const std::invalid_argument&) {
            return false;
        }
        return true;
    }

    bool binaries(FileInfos& infos) {
        static constexpr std::array<std::string_view, 3> KEYS{"size", "hash", "mtime"};
        if (in_.next() != Event::BeginObject) return false;
        // Running sum of all entry sizes against the same 2^53 - 1 limit. E.g. two entries of 2^52
        // bytes reach 2^53, one over the limit, and fail.
        std::int64_t total_size = 0;
        // Reused for each entry; every entry must supply all three fields, so no value carries
        // over from the one before.
        FileInfo info;
        std::string path;
        for (;;) {
            const Event event = in_.next();
            if (event == Event::EndObject) return true;
            if (event != Event::Key) return false;
            // Plain keys are taken as they stand. Other spellings go through
            // structure_manifest_path, so the key is its RelPath's text form, and a refused path
            // fails.
            if (is_plain_manifest_path(in_.text())) {
                path = in_.text();
            } else {
                try {
                    path = structure_manifest_path(platform::Value(in_.text())).str();
                } catch (const std::invalid_argument&) {
                    return false;
                }
            }
            const FileInfos::Key key = infos.key(path);
            const bool good = object(KEYS, [&](std::size_t field) {
                const Event value = in_.next();
                if (field == 0) {
                    info.size = in_.integer();
                    // Sizes must be integers from 0 to 2^53 - 1; e.g. -1 or 2^53 fails.
                    return value == Event::Integer && info.size >= 0 && info.size <= MAX_MANIFEST_SIZE;
                }
                if (value != Event::Text) return false;
                if (field == 1) {
                    info.hash = in_.text();
                    return true;
                }
                const auto mtime = platform::parse_iso_datetime(in_.text());
                if (mtime) info.mtime = *mtime;
                return mtime.has_value();
            });
            // Each size is at most 2^53 - 1, so this sum cannot overflow before it is caught.
            total_size += info.size;
            // A path given twice is left to the general reader, which keeps the last value.
            if (!good || total_size > MAX_MANIFEST_SIZE || !infos.add_new(key, info)) return false;
        }
    }

    bool archive_type(std::optional<ArchiveType>& type) {
        const Event event = in_.next();
        // Null leaves type as it was, which is empty in a freshly made manifest.
        if (event == Event::Null) return true;
        if (event != Event::Text) return false;
        if (in_.text() == "lzma") type = ArchiveType::Lzma;
        if (in_.text() == "7zip") type = ArchiveType::SevenZip;
        // Any other string, such as "tar", leaves type empty and fails.
        return type.has_value();
    }

    // Succeeds only if nothing follows the top-level object.
    bool end() { return in_.next() == Event::End; }

private:
    PullReader& in_;
};

}  // namespace

namespace {

// Bytes of a plain path: 0 stands for itself, 1 ends a component, 2 is refused (controls, DEL,
// the backslash), 3 may begin a C1 control, 4 ('.') may make a component "." or "..".
constexpr std::array<unsigned char, 256> PATH_BYTES = [] {
    // Value-initialization makes every byte not set below kind 0, including every non-ASCII byte
    // except 0xc2.
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 0x20; ++c) kinds[static_cast<std::size_t>(c)] = 2;
    kinds[0x7f] = 2;
    kinds['\\'] = 2;
    kinds['/'] = 1;
    kinds[0xc2] = 3;
    kinds['.'] = 4;
    return kinds;
}();

}  // namespace

bool is_plain_manifest_path(std::string_view text) {
    // Empty text is refused, and so is a second byte ':' (a drive such as "C:"). A leading "/"
    // fails below as an empty first component.
    if (text.empty() || (text.size() >= 2 && text[1] == ':')) return false;
    std::size_t start = 0;
    bool only_dots = true;  // the component so far holds nothing but dots
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (PATH_BYTES[static_cast<unsigned char>(text[i])]) {
            case 0: only_dots = false; break;
            // E.g. in "a/../b" the "/" at index 4 ends a two-dot component and fails, while
            // "a/.../b" passes.
            case 1:
                // An empty component, "." or "..".
                if (i == start || (only_dots && i - start <= 2)) return false;
                start = i + 1;
                only_dots = true;
                break;
            case 2: return false;
            case 3:
                // The C1 controls, U+0080 to U+009F.
                if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80)
                    return false;
                only_dots = false;
                break;
            default: break;
        }
    }
    // The last component, which no "/" ends, gets the same test, so "a/" and "a/.." fail.
    const std::size_t last = text.size() - start;
    return last != 0 && !(only_dots && last <= 2);
}

template <>
std::optional<ArchiveManifest> read_plain_manifest<ArchiveManifest>(PullReader& reader) {
    // The switch below uses each key's index in this list, so the two must stay in the same order.
    static constexpr std::array<std::string_view, 5> KEYS{"app_name", "app_version", "archive_file", "archive_type",
                                                          "binaries"};
    PlainReader in(reader);
    ArchiveManifest manifest;
    const bool good = in.object(KEYS, [&](std::size_t key) {
        switch (key) {
            case 0: return in.text(manifest.app_name);
            case 1: return in.app_version(manifest.app_version);
            case 2: return in.path(manifest.archive_file);
            case 3: return in.archive_type(manifest.archive_type);
            default: return in.binaries(manifest.binaries);
        }
    });
    // Reading may stop partway through the text; callers then parse the text anew rather than
    // reusing this reader.
    if (!good || !in.end()) return std::nullopt;
    return manifest;
}

template <>
std::optional<InstallerManifest> read_plain_manifest<InstallerManifest>(PullReader& reader) {
    static constexpr std::array<std::string_view, 3> KEYS{"parent_app", "app_version", "binaries"};
    PlainReader in(reader);
    InstallerManifest manifest;
    const bool good = in.object(KEYS, [&](std::size_t key) {
        switch (key) {
            case 0: return in.text(manifest.parent_app);
            case 1: return in.app_version(manifest.app_version);
            default: return in.binaries(manifest.binaries);
        }
    });
    if (!good || !in.end()) return std::nullopt;
    return manifest;
}

}  // namespace kelomanager
