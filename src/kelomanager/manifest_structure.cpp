/*
 * Converts the manifest records to and from ordered JSON value trees. Writing builds mappings
 * whose keys follow the record's field order. Reading walks the tree with a Structurer that notes
 * every mismatch instead of stopping at the first. Each structure<> call checks the top-level
 * object, converts each field through a converter that throws std::invalid_argument, and only then
 * calls finish, which throws one ManifestError listing every problem. Manifest paths go through
 * structure_manifest_path, which adds the no-'..', no-control-character and non-empty rules to the
 * relative path conversion.
 */
#include "kelomanager/manifest_structure.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Core/class_name.hpp"
#include "Platform/Value/iso_datetime.hpp"

namespace kelomanager {
using core::filetools::RelPath;
using platform::DateTime;
using platform::Mapping;
using platform::Value;

RelPath structure_rel_path(const Value& value) {
    // A value that already holds a path is taken as it is, and a text is split by RelPath. A drive
    // or a root can only be refused by the RelPath construction, since nothing here checks for
    // them.
    if (value.is_path()) return RelPath(value.as_path());
    if (!value.is_text())
        throw std::invalid_argument("Cannot parse " + core::class_name(value) + " (=" + value.repr() + ") as path");
    return RelPath(value.as_text());
}

Value unstructure_rel_path(const RelPath& path) { return Value(path.str()); }

DateTime structure_datetime_from_iso(const Value& value) {
    // A non-text and a text that parse_iso_datetime rejects both throw the message built here,
    // e.g. "Cannot parse float (=1.5) as datetime".
    const auto fail = [&] {
        return std::invalid_argument("Cannot parse " + core::class_name(value) + " (=" + value.repr() +
                                     ") as datetime");
    };
    if (value.is_date_time()) return value.as_date_time();
    if (!value.is_text()) throw fail();
    if (const auto when = platform::parse_iso_datetime(value.as_text())) return *when;
    throw fail();
}

Value unstructure_datetime_as_iso(const DateTime& when) { return Value(when.str()); }

// ---------------------------------------------------------------------------------------------
// Records from JSON values: every mismatch is collected, then reported together.

namespace {

// The C0 controls, DEL and the C1 controls (U+0080 to U+009F, two bytes in UTF-8).
std::optional<char32_t> first_control_character(std::string_view text) {
    // Works on bytes. A C0 control or DEL is one byte and is returned as it is. A C1 control is C2
    // followed by 80..9F, and that second byte equals the code point, so "\xc2\x85" returns 0x85,
    // reported as U+0085. C2 A0 lies above the range and passes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) return byte;
        if (byte == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return next;
        }
    }
    return std::nullopt;
}

}  // namespace

// The operating system reads a name only up to a NUL, so "a.txt\0x" would be checked and written
// as "a.txt"; other control characters are no part of a file name either.
RelPath structure_manifest_path(const Value& value) {
    RelPath path = structure_rel_path(value);
    // An empty path is refused first, because it has no components for the loop below to refuse.
    if (path.empty()) throw std::invalid_argument("an empty path names no file");
    for (const auto& part : path.components()) {
        // '..' is tested before the control characters of the same component, and the first
        // problem throws, so "a/../../up" reports only that it leaves its directory.
        if (part == "..") throw std::invalid_argument("the path " + path.repr() + " leaves its directory through '..'");
        if (const auto c = first_control_character(part))
            throw std::invalid_argument("the path " + path.repr() + " holds the control character " +
                                        fmt::format("U+{:04X}", static_cast<std::uint32_t>(*c)));
    }
    return path;
}

namespace {

// Collects the problems of one reading under the record's name. Each fail records a problem at a
// dotted location such as "binaries['f'].size". finish must be called after all fields were tried,
// so that no problem is lost.
class Structurer {
public:
    explicit Structurer(std::string record) : record_(std::move(record)) {}

    void fail(const std::string& where, const std::string& what) {
        // An empty location is the top level, so an unknown top key reads just "unknown key
        // 'surplus'".
        problems_.push_back(where.empty() ? what : where + ": " + what);
    }

    void finish() const {
        if (problems_.empty()) return;
        // The count chooses singular or plural, e.g. "(10 problems):". One indented line per
        // problem follows, in the order the problems were found.
        std::string message = record_ + " does not match its JSON form (" + std::to_string(problems_.size()) +
                              (problems_.size() == 1 ? " problem):" : " problems):");
        for (const auto& p : problems_) message += "\n  " + p;
        throw ManifestError(message);
    }

    /// The mapping when `value` is an object with exactly `keys`, else nullptr.
    const Mapping* object(const Value& value, const std::string& where, std::initializer_list<const char*> keys) {
        if (!value.is_mapping()) {
            fail(where, "expected an object, got " + core::class_name(value) + " (=" + value.repr() + ")");
            return nullptr;
        }
        const Mapping& m = value.as_mapping();
        // Missing and unknown keys are each reported, yet the mapping is still returned. Its known
        // fields are then converted and their own problems collected as well. A non-text key is
        // always unknown.
        for (const char* key : keys)
            if (!m.contains(Value(key))) fail(where, std::string("missing key '") + key + "'");
        for (const auto& [key, _] : m) {
            bool known = false;
            for (const char* k : keys) known = known || (key.is_text() && key.as_text() == k);
            if (!known) fail(where, "unknown key " + key.repr());
        }
        return &m;
    }

    static std::string member(const std::string& where, const char* key) {
        // Builds the dotted location, e.g. "app_version" and "major" give "app_version.major".
        return where.empty() ? key : where + "." + key;
    }

    template <class T, class F>
    T field(const Mapping& m, const std::string& where, const char* key, F convert) {
        // A missing key yields T{} with no new problem, because object has already reported it. A
        // converter's invalid_argument becomes a problem at where.key and also yields T{}. Any
        // other exception propagates.
        const Value* v = m.find(Value(key));
        if (!v) return T{};
        try {
            return convert(*v);
        } catch (const std::invalid_argument& e) {
            fail(member(where, key), e.what());
        }
        return T{};
    }

    static std::string text(const Value& v) {
        if (!v.is_text()) throw std::invalid_argument(expected("str", v));
        return v.as_text();
    }
    static std::int64_t integer(const Value& v) {
        if (!v.is_int()) throw std::invalid_argument(expected("int", v));
        return v.as_int();
    }
    static std::string expected(const char* type, const Value& v) {
        return std::string("expected ") + type + ", got " + core::class_name(v) + " (=" + v.repr() + ")";
    }

    AppVersion app_version(const Mapping& parent, const std::string& where) {
        // A missing or non-object app_version leaves the default version. The problem has already
        // been reported by the caller's object check or by object here.
        const Value* v = parent.find(Value("app_version"));
        if (!v) return {};
        const std::string here = member(where, "app_version");
        const Mapping* m = object(*v, here, {"major", "minor", "patch"});
        if (!m) return {};
        AppVersion version;
        version.major = field<std::int64_t>(*m, here, "major", integer);
        version.minor = field<std::int64_t>(*m, here, "minor", integer);
        // A null patch becomes no patch. Any other non-text is a problem at app_version.patch.
        version.patch = field<std::optional<std::string>>(*m, here, "patch", [](const Value& p) {
            return p.is_null() ? std::optional<std::string>() : std::optional<std::string>(text(p));
        });
        return version;
    }

    FileInfos binaries(const Mapping& parent) {
        const Value* v = parent.find(Value("binaries"));
        FileInfos infos;
        std::int64_t total_size = 0;
        bool total_reported = false;
        // A missing binaries key gives an empty set; the top-level check has already reported it
        // as missing.
        if (!v) return infos;
        if (!v->is_mapping()) {
            fail("binaries", expected("dict", *v));
            return infos;
        }
        for (const auto& [key, entry] : v->as_mapping()) {
            const std::string here = "binaries[" + key.repr() + "]";
            std::optional<RelPath> path;
            // A bad key is reported, but its entry is still checked. So "a/../../up" with a text
            // size and an integer mtime gives three problems. Only an entry with a good path is
            // stored.
            try {
                path = structure_manifest_path(key);
            } catch (const std::invalid_argument& e) {
                fail(here, e.what());
            }
            const Mapping* m = object(entry, here, {"size", "hash", "mtime"});
            if (!m) continue;
            FileInfo info;
            // A size must be an int in 0..MAX_MANIFEST_SIZE. A failed size yields 0 and so adds
            // nothing to the sum below.
            info.size = field<std::int64_t>(*m, here, "size", [](const Value& s) {
                const std::int64_t n = integer(s);
                if (n < 0) throw std::invalid_argument("a size cannot be negative: " + std::to_string(n));
                if (n > MAX_MANIFEST_SIZE)
                    throw std::invalid_argument("a size above " + std::to_string(MAX_MANIFEST_SIZE) +
                                                " bytes is not a file size: " + std::to_string(n));
                return n;
            });
            // Each size is at most 2^53 - 1, so this sum cannot overflow before it is caught.
            total_size += info.size;
            // The sum is reported once, however many entries follow. With sizes MAX, 0 and 1, the
            // total first passes the limit at the third entry.
            if (total_size > MAX_MANIFEST_SIZE && !total_reported) {
                fail("binaries", "the sizes add up to more than " + std::to_string(MAX_MANIFEST_SIZE) + " bytes");
                total_reported = true;
            }
            info.hash = field<std::string>(*m, here, "hash", text);
            info.mtime = field<DateTime>(*m, here, "mtime", structure_datetime_from_iso);
            // Entries are keyed by the normalised path, so "dir\\f.dll" followed by "dir/f.dll"
            // makes one entry holding the later info.
            if (path) infos.insert_or_assign(*path, info);
        }
        return infos;
    }

private:
    std::string record_;
    std::vector<std::string> problems_;
};

Value app_version_value(const AppVersion& v) {
    // An absent patch is written as null, a form that app_version accepts when reading.
    return Mapping{{"major", v.major}, {"minor", v.minor}, {"patch", v.patch ? Value(*v.patch) : Value()}};
}

Value binaries_value(const FileInfos& infos) {
    std::vector<Mapping::Entry> entries;
    entries.reserve(infos.size());
    for (const auto& [path, info] : infos)
        entries.emplace_back(
            Value(std::string(path)),
            Mapping{{"size", info.size}, {"hash", info.hash}, {"mtime", unstructure_datetime_as_iso(info.mtime)}});
    return Mapping(std::move(entries));
}

}  // namespace

Value unstructure(const ArchiveManifest& m) {
    // A missing archive_type is written as null, which the reader maps back to no type.
    return Mapping{{"app_name", m.app_name},
                   {"app_version", app_version_value(m.app_version)},
                   {"archive_file", unstructure_rel_path(m.archive_file)},
                   {"archive_type", m.archive_type ? Value(std::string(archive_type_text(*m.archive_type))) : Value()},
                   {"binaries", binaries_value(m.binaries)}};
}

Value unstructure(const InstallerManifest& m) {
    return Mapping{{"parent_app", m.parent_app},
                   {"app_version", app_version_value(m.app_version)},
                   {"binaries", binaries_value(m.binaries)}};
}

template <>
ArchiveManifest structure<ArchiveManifest>(const Value& value) {
    // If the top value is not an object, only that one problem is reported. finish runs either
    // way, so a record with any problem is never returned.
    Structurer s("ArchiveManifest");
    ArchiveManifest manifest;
    if (const Mapping* m =
            s.object(value, "", {"app_name", "app_version", "archive_file", "archive_type", "binaries"})) {
        manifest.app_name = s.field<std::string>(*m, "", "app_name", Structurer::text);
        manifest.app_version = s.app_version(*m, "");
        manifest.archive_file = s.field<RelPath>(*m, "", "archive_file", structure_manifest_path);
        // Only "lzma", "7zip" and null are archive types. Any other value, text or not, is one
        // problem that names it.
        manifest.archive_type = s.field<std::optional<ArchiveType>>(*m, "", "archive_type", [](const Value& v) {
            if (v.is_null()) return std::optional<ArchiveType>();
            if (v.is_text() && v.as_text() == "lzma") return std::optional(ArchiveType::Lzma);
            if (v.is_text() && v.as_text() == "7zip") return std::optional(ArchiveType::SevenZip);
            throw std::invalid_argument("expected 'lzma', '7zip' or null, got " + v.repr());
        });
        manifest.binaries = s.binaries(*m);
    }
    s.finish();
    return manifest;
}

template <>
InstallerManifest structure<InstallerManifest>(const Value& value) {
    Structurer s("InstallerManifest");
    InstallerManifest manifest;
    // The installer form has no archive fields. The same rules apply, with InstallerManifest as
    // the name in the error.
    if (const Mapping* m = s.object(value, "", {"parent_app", "app_version", "binaries"})) {
        manifest.parent_app = s.field<std::string>(*m, "", "parent_app", Structurer::text);
        manifest.app_version = s.app_version(*m, "");
        manifest.binaries = s.binaries(*m);
    }
    s.finish();
    return manifest;
}

}  // namespace kelomanager
