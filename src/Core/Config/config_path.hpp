#pragma once
// Paths of configuration values and the shapes of nodes.
#include <optional>
#include <string>

#include "Core/dict_processor.hpp"
#include "Platform/Value/value.hpp"

namespace core::config {

/// The path text: a text item as it is when first and after "." otherwise; any other item (an
/// index, a key that is not text) as its text form in brackets. ("a", 0, "b") gives "a[0].b",
/// (0, "a") gives "[0].a", the empty path the empty text.
std::string format_path(const CfgPath& path);

/// Whether one of the two paths is a prefix of the other (equal paths included). The empty path
/// is within every path and every path within it.
bool is_path_within(const CfgPath& lhs, const CfgPath& rhs);

/// The shape of a configuration node.
enum class NodeType { Mapping = 1, Sequence = 2, Scalar = 3 };

/// The node type of `value` as the walk sees it: none for `Unspecified` (an absent value),
/// `Mapping` for mappings and mapping-like objects, `Sequence` for sequences other than text,
/// `Scalar` for everything else, null included.
std::optional<NodeType> node_type(const platform::Value& value);

/// Whether the walk treats `value` as a scalar (neither a mapping nor a sequence).
bool is_scalar_node(const platform::Value& value);

}  // namespace core::config
