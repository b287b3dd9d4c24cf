#include "Core/Config/update_config.hpp"

#include <stdexcept>

#include "Core/Config/config_path.hpp"
#include "Core/Config/source_processors.hpp"

namespace core::config {

using platform::List;
using platform::Mapping;
using platform::Value;

namespace {

const Value& right_child(const Value& parent, const Value& key) {
    if (is_walk_mapping(parent)) {
        const Mapping& entries = parent.is_object() ? *parent.as_object()->mapping_view() : parent.as_mapping();
        return entries.at(key);
    }
    const std::vector<Value>& items = parent.is_object() ? *parent.as_object()->sequence_view() : parent.items();
    return items.at(static_cast<std::size_t>(key.as_int()));
}

}  // namespace

UpdateConfig::UpdateConfig(ConfigDict& left, const ConfigDict& right, bool keep_source_if_same)
    : left_(left),
      right_root_(right.entries()),  // taken first: `right` may be `left` itself
      left_root_(std::move(left.entries())),
      left_source_(left.source()),
      right_source_(right.source()),
      keep_source_if_same_(keep_source_if_same) {
    left_nodes_.push_back(LeftNode{&left_root_, std::nullopt});
    right_nodes_.push_back(&right_root_);
}

UpdateConfig::~UpdateConfig() { left_.entries() = std::move(left_root_.as_mapping_mut()); }

Value* UpdateConfig::child_slot(LeftNode& node, const Value& key) {
    if (node.object_entries) return node.object_entries->find(key);
    if (node.slot->is_mapping()) return node.slot->as_mapping_mut().find(key);
    return nullptr;  // a left sequence was made anew for the right one: nothing in it to merge with
}

void UpdateConfig::store(LeftNode& node, const Value& key, Value value) {
    if (node.object_entries) {
        node.object_entries->set(key, std::move(value));
    } else if (node.slot->is_mapping()) {
        node.slot->as_mapping_mut().set(key, std::move(value));
    } else {
        List& list = node.slot->as_list_mut();
        if (!key.is_int() || static_cast<std::size_t>(key.as_int()) != list.size())
            throw std::logic_error("merging stores element " + key.repr() + " of a list of " +
                                   std::to_string(list.size()));
        list.push_back(std::move(value));
    }
}

void UpdateConfig::leave(LeftNode& node) {
    if (node.object_entries)
        *node.slot = Value(node.slot->as_object()->rebuild_mapping(std::move(*node.object_entries)));
}

void UpdateConfig::push_path(const Value& key) {
    path_.push_back(key);
    const Value& right_value = right_child(*right_nodes_.back(), key);
    LeftNode& top = left_nodes_.back();
    const Value* left_value = child_slot(top, key);
    const std::optional<NodeType> right_type = node_type(right_value);

    if (right_type == NodeType::Scalar) {
        container_pushed_ = false;
        if (left_value != nullptr && is_scalar_node(*left_value)) {
            if (keep_source_if_same_ && *left_value == right_value) return;
        } else if (left_value != nullptr) {
            remove_config_source(left_source_, path_, *left_value);
        }
        store(top, key, right_value);
        left_source_.set(path_, right_source_.at(path_));
        return;
    }

    const std::optional<NodeType> left_type = left_value == nullptr ? std::nullopt : node_type(*left_value);
    if (left_type != right_type || right_type == NodeType::Sequence) {
        if (left_value != nullptr) remove_config_source(left_source_, path_, *left_value);
        store(top, key, right_type == NodeType::Mapping ? Value(Mapping{}) : Value(List{}));
    }
    Value* slot = child_slot(top, key);
    if (slot == nullptr) slot = &top.slot->as_list_mut().back();  // the list element just appended
    std::optional<Mapping> object_entries;
    if (slot->is_object()) object_entries = *slot->as_object()->mapping_view();
    left_nodes_.push_back(LeftNode{slot, std::move(object_entries)});
    right_nodes_.push_back(&right_value);
    container_pushed_ = true;
}

void UpdateConfig::pop_path() {
    path_.pop_back();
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
