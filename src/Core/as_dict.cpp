/*
 * Turns mappings, mapping-like objects and records into plain mappings. Record fields are
 * converted recursively by a local helper. That helper rebuilds lists, tuples and mappings around
 * converted items, and leaves mapping-like objects, sequence-like objects and all other values as
 * they are.
 */
#include "Core/as_dict.hpp"
#include "Platform/Value/value.hpp"

#include <stdexcept>

namespace core {

using platform::Mapping;
using platform::Value;

namespace {

// Nested records become mappings, also inside sequences and mappings.
Value records_to_mappings(const Value& v) {
    // An object is treated as a record only when it offers neither a mapping view nor a sequence
    // view; view objects, and objects without record fields, fall through to return unchanged.
    if (v.is_object()) {
        const auto& obj = v.as_object();
        if (obj->mapping_view() == nullptr && obj->sequence_view() == nullptr) {
            if (auto fields = obj->record_fields()) {
                Mapping m;
                for (const auto& [k, f] : *fields) m.set(k, records_to_mappings(f));
                return Value(std::move(m));
            }
        }
        return v;
    }
    // Tuples are rebuilt as tuples and everything else here as a list, so only the records inside
    // change shape.
    if (v.is_list() || v.is_tuple()) {
        std::vector<Value> items;
        items.reserve(v.items().size());
        for (const auto& item : v.items()) items.push_back(records_to_mappings(item));
        if (v.is_tuple()) return Value(platform::Tuple{std::move(items)});
        return Value(platform::List(std::move(items)));
    }
    if (v.is_mapping()) {
        Mapping m;
        for (const auto& [k, item] : v.as_mapping()) m.set(k, records_to_mappings(item));
        return Value(std::move(m));
    }
    return v;
}

}  // namespace

std::optional<Mapping> safe_as_dict(const Value& value) {
    if (value.is_mapping()) return value.as_mapping();
    if (!value.is_object()) return std::nullopt;
    const auto& obj = value.as_object();
    // The mapping view is checked before the sequence view, so an object offering both is read as
    // a mapping.
    if (const Mapping* view = obj->mapping_view()) return *view;
    // A sequence-like object yields nothing even when it also has record fields.
    if (obj->sequence_view() != nullptr) return std::nullopt;
    auto fields = obj->record_fields();
    if (!fields) return std::nullopt;
    Mapping m;
    for (const auto& [k, f] : *fields) m.set(k, records_to_mappings(f));
    return m;
}

Mapping as_dict(const Value& value) {
    auto m = safe_as_dict(value);
    // An empty mapping fails just like nothing; for example, as_dict(Mapping{}) throws "Cannot get
    // dictionary from {}".
    if (!m || m->empty()) throw std::invalid_argument("Cannot get dictionary from " + value.str());
    return std::move(*m);
}

}  // namespace core
