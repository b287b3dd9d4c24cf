/*
 * Formats configuration paths as text, compares paths by prefix, and sorts values into the node
 * shapes the walk uses, with is_scalar_node built on node_type.
 */
#include "Core/Config/config_path.hpp"

#include <algorithm>

#include "Core/unspecified.hpp"

namespace core::config {

using platform::Value;

std::string format_path(const CfgPath& path) {
    std::string text;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Value& item = path[i];
        if (item.is_text()) {
            if (i > 0) text += '.';
            text += item.as_text();
        } else {
            // Non-text items get brackets and no dot before them, so ("a", 0, "b") gives "a[0].b".
            text += '[' + item.str() + ']';
        }
    }
    return text;
}

bool is_path_within(const CfgPath& lhs, const CfgPath& rhs) {
    // Only the shorter length is compared, which makes the test a prefix check in either
    // direction; an empty path gives n = 0 and so true.
    const std::size_t n = std::min(lhs.size(), rhs.size());
    return std::equal(lhs.begin(), lhs.begin() + static_cast<std::ptrdiff_t>(n), rhs.begin());
}

std::optional<NodeType> node_type(const Value& value) {
    if (is_unspecified(value)) return std::nullopt;
    if (is_walk_mapping(value)) return NodeType::Mapping;
    // Text is kept out of Sequence so that a text value is always a leaf.
    if (!value.is_text() && is_walk_sequence(value)) return NodeType::Sequence;
    return NodeType::Scalar;
}

// An Unspecified value has no node type, so it is not a scalar.
bool is_scalar_node(const Value& value) { return node_type(value) == NodeType::Scalar; }

}  // namespace core::config
