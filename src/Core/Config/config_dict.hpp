#pragma once
// A configuration: nested mappings, sequences and scalars with the source of every scalar leaf.
#include <memory>
#include <string>

#include "Core/App/confidential.hpp"
#include "Core/Config/source_table.hpp"
#include "Platform/Value/value.hpp"

namespace core::config {

/// A configuration mapping with its source table. The invariant that the operations check and
/// keep: the table holds exactly one entry for every scalar leaf (scalars inside sequences
/// included) and no other entry.
///
/// It is a value: copies share the entries until one side changes them (as values share their
/// containers), and share the source table object, as a configuration made from another one does.
/// Walks see it as a mapping; a rebuilt one has a new empty table.
class ConfigDict : public platform::Object {
public:
    /// Empty, with a new empty table.
    ConfigDict();
    /// The entries of `entries` (a shallow copy) with `source` as table, a new empty one when null.
    explicit ConfigDict(platform::Mapping entries, std::shared_ptr<SourceTable> source = nullptr);
    /// The entries of `other` with `source` as table; when null, `other`'s table object.
    ConfigDict(const ConfigDict& other, std::shared_ptr<SourceTable> source);
    ConfigDict(const ConfigDict&) = default;
    ConfigDict(ConfigDict&&) = default;
    ConfigDict& operator=(const ConfigDict&) = default;
    ConfigDict& operator=(ConfigDict&&) = default;

    const platform::Mapping& entries() const { return entries_.as_mapping(); }
    /// The entries to change: this configuration's own (copied first when shared).
    platform::Mapping& entries() { return entries_.as_mapping_mut(); }
    /// The entries as a value holding the mapping: copies of it share the mapping.
    const platform::Value& entries_value() const { return entries_; }
    /// Replaces the entries by `mapping` (a value holding a mapping), which is not copied.
    void set_entries(platform::Value mapping);

    /// The source table; callers may read and change it entry by entry.
    SourceTable& source() const { return *source_; }
    const std::shared_ptr<SourceTable>& source_ptr() const { return source_; }
    /// Replaces the table by `source` (a new empty one when null).
    void set_source(std::shared_ptr<SourceTable> source);

    /// A copy of this configuration (of its own type) shared through a value, for walks.
    virtual platform::Value as_value() const;

    std::string class_name() const override { return "Core.Config.ConfigDict"; }
    /// The entries' debug form, "{'a': 1}".
    std::string repr() const override;
    bool truthy() const override { return !entries().empty(); }
    /// Equal to another configuration with equal entries; sources are not compared.
    bool equals(const platform::Object& other) const override;
    std::size_t hash() const override;
    const platform::Mapping* mapping_view() const override { return &entries(); }
    std::shared_ptr<const platform::Object> rebuild_mapping(platform::Mapping entries) const override;

private:
    platform::Value entries_;  // always a mapping
    std::shared_ptr<SourceTable> source_;
};

/// A configuration that holds secrets: shown as its mask "{********}" wherever it stands inside
/// something that is shown or logged.
class ConfidentialConfigDict final : public ConfigDict, public core::app::Confidential {
public:
    using ConfigDict::ConfigDict;

    platform::Value hide() const override;
    platform::Value as_value() const override;
    std::string class_name() const override { return "Core.Config.ConfidentialConfigDict"; }
    std::shared_ptr<const platform::Object> rebuild_mapping(platform::Mapping entries) const override;
};

/// The mask of a `ConfidentialConfigDict`: its text form and debug representation are "{********}".
class ConfigDictMask final : public platform::Object {
public:
    static constexpr const char* TEXT = "{********}";
    std::string class_name() const override { return "Core.Config.ConfigDictMask"; }
    std::string str() const override { return TEXT; }
    std::string repr() const override { return TEXT; }
    bool equals(const platform::Object& other) const override;
    std::size_t hash() const override;
};

/// The configuration held by `value` (a `ConfigDict` object), or nullptr.
const ConfigDict* as_config_dict(const platform::Value& value);

}  // namespace core::config
