/*
 * Walks a configuration through the DictProcessor hooks, rebuilding each mapping and sequence as a
 * commented YAML container and attaching the table's source text as an end-of-line comment to each
 * scalar item. The path of each looked-up item is rebuilt in the member item_path_, which is
 * reused for every lookup.
 */
#include "Core/Config/add_source_comments.hpp"

#include "Core/Config/config_dict.hpp"
#include "Core/Config/config_path.hpp"
#include "Core/Yaml/commented.hpp"

namespace core::config {

using core::yaml::CommentedMap;
using core::yaml::CommentedSeq;
using platform::Value;

AddSourceComments::AddSourceComments(const SourceTable* source) : source_(source) {}

Value AddSourceComments::process_scalar(const CfgPath&, const Value& value) {
    if (value.object_as<ConfigDictMask>() != nullptr) return Value(value.str());
    return value;
}

SourcePtr AddSourceComments::source_of(const CfgPath& path, const Value& item) {
    // With no table or an empty one, no path is built and every item stays without a comment.
    if (source_ == nullptr || source_->empty()) return nullptr;
    item_path_ = path;
    item_path_.push_back(item);
    return source_->find(item_path_).value_or(nullptr);
}

Value AddSourceComments::process_dict(const CfgPath& path, const Value&, std::vector<Item> items) {
    auto map = std::make_shared<CommentedMap>();
    for (auto& [key, value] : items) {
        // Only scalar items get comments; a nested container carries them on its own items.
        if (is_scalar_node(value)) {
            if (const SourcePtr source = source_of(path, key)) map->add_eol_comment(key, source->str());
        }
        map->entries().set(std::move(key), std::move(value));
    }
    return Value(std::shared_ptr<const CommentedMap>(std::move(map)));
}

Value AddSourceComments::process_seq(const CfgPath& path, const Value&, std::vector<Value> values) {
    auto seq = std::make_shared<CommentedSeq>();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (is_scalar_node(values[i])) {
            if (const SourcePtr source = source_of(path, Value(i))) seq->add_eol_comment(i, source->str());
        }
    }
    // Comments are keyed by index, so they can be added before the items are moved in.
    seq->items() = std::move(values);
    return Value(std::shared_ptr<const CommentedSeq>(std::move(seq)));
}

}  // namespace core::config
