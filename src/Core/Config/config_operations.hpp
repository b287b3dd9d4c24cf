#pragma once
// Operations on configurations: attaching and checking sources, merging, slicing, substituting
// placeholders, masking secrets.
#include <stdexcept>
#include <string>

#include "Core/Config/config_dict.hpp"
#include "Core/Config/source_processors.hpp"
#include "Core/Config/substitution.hpp"
#include "Platform/Value/value.hpp"

namespace core::config {

/// A configuration path that is not there: "Missing 'a.b' in configuration".
class ConfigKeyError : public std::out_of_range {
public:
    ConfigKeyError(const std::string& message, CfgPath path) : std::out_of_range(message), path_(std::move(path)) {}
    /// The keys followed, the missing one last.
    const CfgPath& path() const { return path_; }

private:
    CfgPath path_;
};

/// A new `ConfigDict` with the entries of `mapping` (a mapping or a `ConfigDict`; its nested
/// containers are shared, not copied) and a table that gives every scalar leaf `source` (which
/// may be null, "unknown"). Throws std::invalid_argument when `mapping` is not a mapping.
ConfigDict set_config_source(const platform::Value& mapping, SourcePtr source);
/// The same with each leaf's source taken from `table`; a leaf without an entry throws
/// std::out_of_range.
ConfigDict set_config_source(const platform::Value& mapping, const SourceTable& table);
/// The same with each leaf's source given by `lookup`.
ConfigDict set_config_source_by_lookup(const platform::Value& mapping, const SourceLookup& lookup);

/// Throws MissingConfigSourceError or RedundantConfigSourceError (in this order of precedence)
/// when the table of `config` does not hold exactly one entry per scalar leaf.
void ensure_full_config_source(const ConfigDict& config);

/// Merges `right` into `left` in place, value by value (the rules of `UpdateConfig`): a value of
/// `right` wins, with its source; sequences are replaced whole; keys only `left` has stay; a
/// confidential mapping stays confidential. With `keep_source_if_same`, a left scalar equal to the
/// right one keeps its source. Both tables are checked first (`ensure_full_config_source`), so a
/// bad table changes nothing.
void update_config(ConfigDict& left, const ConfigDict& right, bool keep_source_if_same = false);

/// A new configuration: `left` with `right` merged over it (the rules of `update_config`); the
/// inputs stay unchanged. Mappings and sequences that one side gives whole are that side's own,
/// shared as values share containers until one side changes them, and keep their kind: a
/// `ConfidentialConfigDict` stays one, and a mapping merged with one becomes one.
ConfigDict merge_configs(const ConfigDict& left, const ConfigDict& right, bool keep_source_if_same = false);

/// The part of `config` at `path`, with full paths from the root: the mappings on the way keep
/// only the key that leads on. Throws ConfigKeyError "Missing 'a.b' in configuration" when a key
/// is not there, and the source errors for a table that does not fit.
ConfigDict config_slice(const ConfigDict& config, const CfgPath& path);
/// The same for the one-item path (`key`), or for the path `key` holds when it is a tuple. A text key holding "." is
/// looked up as it is, with the warning "'.' in configuration path item. Use tuple as 'path' argument to suppress this
/// warning." logged and issued.
ConfigDict config_slice(const ConfigDict& config, const platform::Value& key);

/// A new configuration in which every text value for whose path and value `predicate` holds has
/// its placeholders filled from `substitutions` (`TextValueProcessor`); no predicate fills none.
/// The result shares `config`'s table object: a filled value points to where its template was
/// written. Throws as `TextValueProcessor` does; `config` is never changed.
ConfigDict resolve_config_values(const ConfigDict& config, const platform::Mapping& substitutions,
                                 const PathPredicate& predicate);

/// `config` with every confidential value masked (`hide_confidential`), sharing `config`'s table.
ConfigDict hide_confidential_values(const ConfigDict& config);

}  // namespace core::config
