/*
 * Merges a right configuration into a left one while a DictProcessor walk over the right root
 * calls push_path and pop_path for each key. The constructor takes the left entries out of the
 * configuration and the destructor puts the merged root back, so the left configuration holds the
 * result only once the processor is gone. left_nodes_ and right_nodes_ grow together, and only
 * when a key leads into two mappings to merge; enters tells the walk to descend just then.
 */
#include "Core/Config/update_config.hpp"

#include "Core/App/confidential.hpp"
#include "Core/Config/config_path.hpp"

namespace core::config {

using platform::Mapping;
using platform::Value;

namespace {

const Value& right_child(const Value& parent, const Value& key) {
    const Mapping& entries = parent.is_object() ? *parent.as_object()->mapping_view() : parent.as_mapping();
    return entries.at(key);
}

bool is_confidential(const Value& value) { return value.object_as<core::app::Confidential>() != nullptr; }

}  // namespace

UpdateConfig::UpdateConfig(ConfigDict& left, const ConfigDict& right, bool keep_source_if_same)
    : left_(left),
      right_root_(right.entries_value()),  // taken first, shared: `right` may be `left` itself
      left_root_(left.entries_value()),
      left_source_(left.source()),
      right_source_(right.source()),
      keep_source_if_same_(keep_source_if_same) {
    // The left entries are merged into while the processor holds them: left on its own, they
    // are changed in place instead of copied first.
    left.set_entries(Value(Mapping{}));
    // The root node has no kind, so it is merged into left_root_ in place and never rebuilt.
    left_nodes_.push_back(LeftNode{&left_root_, std::nullopt, nullptr});
    right_nodes_.push_back(&right_root_);
}

UpdateConfig::~UpdateConfig() { left_.set_entries(std::move(left_root_)); }

// Returns null when the left side lacks the key. For a node with copied entries the lookup goes to
// that copy, not to the slot.
Value* UpdateConfig::child_slot(LeftNode& node, const Value& key) {
    return node.entries ? node.entries->find(key) : node.slot->as_mapping_mut().find(key);
}

void UpdateConfig::store(LeftNode& node, const Value& key, const Value& value) {
    if (node.entries) {
        node.entries->set(key, value);
    } else {
        node.slot->as_mapping_mut().set(key, value);
    }
}

// Only a node with a kind is rebuilt: its copied entries become a new object of that kind written
// over the slot, so the original left object stays unchanged.
void UpdateConfig::leave(LeftNode& node) {
    if (node.kind) *node.slot = Value(node.kind->rebuild_mapping(std::move(*node.entries)));
}

void UpdateConfig::push_path(const Value& key) {
    path_.push_back(key);
    container_pushed_ = false;
    enter_ = false;
    const Value& right_value = right_child(*right_nodes_.back(), key);
    LeftNode& top = left_nodes_.back();
    Value* left_value = child_slot(top, key);
    const std::optional<NodeType> right_type = node_type(right_value);

    // With keep_source_if_same an equal scalar is left alone, value and source. A NaN equals
    // nothing, so it falls through and takes the right source.
    if (right_type == NodeType::Scalar && left_value != nullptr && keep_source_if_same_ &&
        is_scalar_node(*left_value) && *left_value == right_value)
        return;
    if (right_type != NodeType::Mapping || left_value == nullptr || node_type(*left_value) != NodeType::Mapping) {
        // The right value replaces whatever the left side has: a scalar, or a mapping or sequence
        // taken whole, sources and all.
        if (left_value != nullptr) {
            *left_value = right_value;
        } else {
            store(top, key, right_value);
        }
        // The left sources at this path give way to the right ones, so a list [1, 2] replaced by
        // [3] leaves only a[0], from the right.
        left_source_.replace_below(path_, right_source_);
        return;
    }
    LeftNode node{left_value, std::nullopt, nullptr};
    if (left_value->is_object()) {
        node.entries = *left_value->as_object()->mapping_view();
        node.kind = left_value->as_object();
    }
    // A confidential right mapping makes the merged one confidential: the entries come from the
    // left mapping, and the rebuild uses the right object's kind.
    if (is_confidential(right_value) && !is_confidential(*left_value)) {
        if (!node.entries) node.entries = left_value->as_mapping();
        node.kind = right_value.as_object();
    }
    left_nodes_.push_back(std::move(node));
    right_nodes_.push_back(&right_value);
    container_pushed_ = true;
    enter_ = true;
}

bool UpdateConfig::enters(const CfgPath&, const Value&) { return enter_; }

void UpdateConfig::pop_path() {
    path_.pop_back();
    // After a child's pop the flag is set again, so the parent's own pop removes its node. Traced:
    // after pushing a and then a.x, popping a.x removes nothing and popping a removes a's node.
    if (container_pushed_) {
        leave(left_nodes_.back());
        left_nodes_.pop_back();
        right_nodes_.pop_back();
    }
    container_pushed_ = true;
}

// The walk only drives push_path and pop_path; what it would rebuild is not used.
Value UpdateConfig::process_scalar(const CfgPath&, const Value&) { return Value(); }
Value UpdateConfig::process_dict(const CfgPath&, const Value&, std::vector<Item>) { return Value(); }
Value UpdateConfig::process_seq(const CfgPath&, const Value&, std::vector<Value>) { return Value(); }

}  // namespace core::config
