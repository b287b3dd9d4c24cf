#pragma once
// The manifests as values: the records from and to the JSON values that hold them, with the
// rules for the fields that have no JSON type of their own.
#include "Platform/Value/value.hpp"
#include "kelomanager/manifest.hpp"

namespace kelomanager {

// The conversions of the fields that have no JSON type of their own.

/// A relative path from its text ("/" and "\" both separate). Throws std::invalid_argument for a
/// value that is not a text or a path with a drive or a root.
core::filetools::RelPath structure_rel_path(const platform::Value& value);
/// A path that names a file below the manifest's directory by a plain name that every
/// platform's file system takes as it is written: `structure_rel_path`, and no "..", no control
/// character (NUL included), not empty. Throws std::invalid_argument with the mismatch.
core::filetools::RelPath structure_manifest_path(const platform::Value& value);
/// The path's components joined by "/".
platform::Value unstructure_rel_path(const core::filetools::RelPath& path);
/// An ISO 8601 date-time: YYYY-MM-DD or YYYYMMDD, one separator character, HH:MM, HH:MM:SS or
/// HH:MM:SS.fraction, optional zone "Z", +HH:MM, +HHMM or +HH; without zone, a naive time. A
/// date alone is midnight. Throws std::invalid_argument "Cannot parse {type} (={repr}) as
/// datetime" for a value that is not a text, and for a text of another form.
platform::DateTime structure_datetime_from_iso(const platform::Value& value);
/// "YYYY-MM-DD HH:MM:SS", ".ffffff" when the microseconds are not zero, and the offset as +HH:MM.
platform::Value unstructure_datetime_as_iso(const platform::DateTime& when);

/// The records as JSON values (ordered mappings, keys in field order) and back. Reading
/// requires exactly the record's keys at every level and reports all mismatches together as a
/// ManifestError. Manifest paths (the keys of `binaries` and `archive_file`) must stay below
/// their directory and be plain names: a path with a drive, a root, "..", a control character
/// (NUL included) or no component at all is a mismatch too, and so is a size above
/// MAX_MANIFEST_SIZE or sizes that add up to more.
platform::Value unstructure(const ArchiveManifest& manifest);
platform::Value unstructure(const InstallerManifest& manifest);
template <class Manifest>
Manifest structure(const platform::Value& value);
template <>
ArchiveManifest structure<ArchiveManifest>(const platform::Value& value);
template <>
InstallerManifest structure<InstallerManifest>(const platform::Value& value);

}  // namespace kelomanager
