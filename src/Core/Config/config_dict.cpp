/*
 * Implements the configuration value. Entries are held in a Value, so copies share the mapping,
 * and the source table is held by shared pointer, so copies and configurations made from one
 * another share one table object. Rebuilding for walks yields a configuration of the same class
 * with a fresh empty table.
 */
#include "Core/Config/config_dict.hpp"

#include <functional>
#include <stdexcept>

namespace core::config {

using platform::Mapping;
using platform::Value;

ConfigDict::ConfigDict() : entries_(Mapping{}), source_(std::make_shared<SourceTable>()) {}

ConfigDict::ConfigDict(Mapping entries, std::shared_ptr<SourceTable> source)
    : entries_(std::move(entries)), source_(source ? std::move(source) : std::make_shared<SourceTable>()) {}

ConfigDict::ConfigDict(const ConfigDict& other, std::shared_ptr<SourceTable> source)
    : Object(other), entries_(other.entries_), source_(std::move(source)) {
    // A null table falls back to other's table object itself, not to a copy of it.
    if (!source_) source_ = other.source_;
}

void ConfigDict::set_entries(Value mapping) {
    // Refusing non-mappings keeps entries_ always a mapping, which both entries() accessors rely
    // on.
    if (!mapping.is_mapping()) throw std::invalid_argument("the entries of a configuration are a mapping");
    entries_ = std::move(mapping);
}

void ConfigDict::set_source(std::shared_ptr<SourceTable> source) {
    source_ = source ? std::move(source) : std::make_shared<SourceTable>();
}

Value ConfigDict::as_value() const { return Value(std::make_shared<ConfigDict>(*this)); }

std::string ConfigDict::repr() const { return entries_.repr(); }

bool ConfigDict::equals(const platform::Object& other) const {
    const auto* o = dynamic_cast<const ConfigDict*>(&other);
    // The dynamic_cast lets a ConfidentialConfigDict equal a plain ConfigDict with the same
    // entries.
    return o != nullptr && o->entries() == entries();
}

std::size_t ConfigDict::hash() const { return entries_.hash(); }

std::shared_ptr<const platform::Object> ConfigDict::rebuild_mapping(Mapping entries) const {
    return std::make_shared<ConfigDict>(std::move(entries));
}

Value ConfidentialConfigDict::hide() const { return Value(std::make_shared<ConfigDictMask>()); }

Value ConfidentialConfigDict::as_value() const { return Value(std::make_shared<ConfidentialConfigDict>(*this)); }

std::shared_ptr<const platform::Object> ConfidentialConfigDict::rebuild_mapping(Mapping entries) const {
    // Passing no table makes the constructor create an empty one.
    return std::make_shared<ConfidentialConfigDict>(std::move(entries));
}

bool ConfigDictMask::equals(const platform::Object& other) const {
    // Every mask equals every other and hashes from the same text, so equal masks always hash
    // alike.
    return dynamic_cast<const ConfigDictMask*>(&other) != nullptr;
}

std::size_t ConfigDictMask::hash() const { return std::hash<std::string>()(TEXT); }

const ConfigDict* as_config_dict(const Value& value) { return value.object_as<ConfigDict>(); }

}  // namespace core::config
