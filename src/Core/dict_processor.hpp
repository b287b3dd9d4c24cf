#pragma once
// A walk over nested mappings and sequences that calls overridable hooks at every node
// and rebuilds the structure, bottom-up, from what the hooks return.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/as_dict.hpp"
#include "Platform/Value/value.hpp"

namespace core {

/// The keys and sequence indexes (integers from 0) leading from the root to a node;
/// the root's path is empty.
using CfgPath = std::vector<platform::Value>;

/// Hash for using a `CfgPath` as a key of unordered containers.
struct CfgPathHash {
    std::size_t operator()(const CfgPath& path) const;
};

/// The path as a tuple value (usable as a mapping key or shown by its debug form "('a', 2)").
platform::Value cfg_path_value(const CfgPath& path);

/// Hook class of `process_dict`. Every hook has a default that rebuilds the structure
/// unchanged, so a subclass overrides only what it needs. A processor serves one walk at a time.
class DictProcessor {
public:
    /// A (key or index, value) pair of a visited item.
    using Item = std::pair<platform::Value, platform::Value>;

    virtual ~DictProcessor() = default;

    /// Called when an item is entered, before anything else is done for it.
    virtual void push_path(const platform::Value& key);
    /// Called when an item is left, after everything else was done for it.
    virtual void pop_path();
    /// The value to use for a scalar (anything that is not a mapping or a sequence; text included).
    virtual platform::Value process_scalar(const CfgPath& path, const platform::Value& value);
    /// The mapping to use, given the input mapping and its kept, processed items. Default: a new
    /// mapping of the input's type (a plain mapping, or the mapping-like object's rebuild) from `items`.
    virtual platform::Value process_dict(const CfgPath& path, const platform::Value& input, std::vector<Item> items);
    /// The sequence to use, given the input sequence and its kept, processed values. Default: a new
    /// sequence of the input's type (a list stays a list, a tuple a tuple) from `values`.
    virtual platform::Value process_seq(const CfgPath& path, const platform::Value& input,
                                        std::vector<platform::Value> values);
    /// Called for every item once its value is processed; nothing drops the item. Default: unchanged.
    virtual std::optional<Item> process_item(const CfgPath& path, const platform::Value& key, platform::Value value);
    /// Called after `process_item` for elements of sequences; nothing drops the element.
    virtual std::optional<Item> process_seq_item(const CfgPath& path, const platform::Value& index,
                                                 platform::Value value);
    /// Called after `process_item` for entries of mappings; nothing drops the entry.
    virtual std::optional<Item> process_dict_item(const CfgPath& path, const platform::Value& key,
                                                  platform::Value value);

    /// Whether the walk keeps the processed items for `process_dict` and `process_seq`. A
    /// processor whose container hooks never look at them answers false; they then receive none,
    /// so that a walk over a large configuration holds no second copy of it. Default: true.
    virtual bool keeps_items() const;
    /// Whether the walk visits the items of the mapping or sequence `container` at `path` (called
    /// after `push_path` for it). When not, the container's processed value is the container
    /// itself and no hook is called for it or its items. Default: true.
    virtual bool enters(const CfgPath& path, const platform::Value& container);
};

/// Deepest nesting of containers that `process_dict` walks.
inline constexpr std::size_t MAX_WALK_DEPTH = 1000;

/// Walks `value` with `processor` and returns what the walk gives for the root. The input is
/// never changed; errors raised by hooks propagate unchanged. Containers nested deeper than
/// MAX_WALK_DEPTH fail with std::length_error.
platform::Value process_dict(DictProcessor& processor, const platform::Value& value);

/// Whether the walk treats `value` as a sequence (a list, a tuple or a sequence-like object).
bool is_walk_sequence(const platform::Value& value);
/// Whether the walk treats `value` as a mapping (a mapping or a mapping-like object).
bool is_walk_mapping(const platform::Value& value);

}  // namespace core
