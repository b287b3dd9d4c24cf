#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Value;
class Mapping;

/// The slot through which the system's own types plug into `Value`: records with named
/// fields, confidential values, configuration mappings, sentinels. Objects are immutable
/// once shared through a `Value`.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    /// Qualified type name, "Component.Type" (used in error messages).
    virtual std::string class_name() const = 0;
    /// Text form; the debug representation by default.
    virtual std::string str() const;
    /// Debug representation; "<class_name object>" by default.
    virtual std::string repr() const;
    virtual bool truthy() const { return true; }
    /// Equality with another object; identity by default.
    virtual bool equals(const Object& other) const { return this == &other; }
    virtual std::size_t hash() const;
    /// The plain value (never an object) that this object is in comparisons and hashing, or
    /// nullptr: a value holding the object then compares equal to, and hashes like, that plain
    /// value, and `equals` and `hash` are not asked. A confidential text is its text.
    virtual const Value* plain_value() const { return nullptr; }

    /// Mapping-like objects (configuration mappings) expose their entries here, so that
    /// walks treat them as mappings, and rebuild an object of the same type from new entries.
    virtual const Mapping* mapping_view() const { return nullptr; }
    virtual std::shared_ptr<const Object> rebuild_mapping(Mapping entries) const;

    /// Sequence-like objects (commentable YAML sequences) expose their elements here, so that
    /// walks treat them as sequences, and rebuild an object of the same type from new elements.
    virtual const std::vector<Value>* sequence_view() const { return nullptr; }
    virtual std::shared_ptr<const Object> rebuild_sequence(std::vector<Value> items) const;

    /// Records expose their fields by name and are rebuilt, field by field, from a mapping.
    virtual std::optional<Mapping> record_fields() const;
    virtual std::shared_ptr<const Object> rebuild_record(const Mapping& fields) const;
};

}  // namespace platform
