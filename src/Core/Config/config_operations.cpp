/*
 * Implements the configuration operations by building a processor for each task (SetConfigSource,
 * CheckSource, UpdateConfig, ConfigSlice, TextValueProcessor) and running it over the tree with
 * process_dict, then taking the ConfigDict the walk gives at the root through config_of. Merging
 * and slicing check the source tables before any walk, so a table that does not fit throws before
 * anything changes. merge_into snapshots the right table when both sides share one table object.
 * config_slice first walks the path itself, so a missing key is reported before the slice
 * processor runs.
 */
#include "Core/Config/config_operations.hpp"

#include <cstdint>

#include "Core/Config/config_path.hpp"
#include "Core/Config/config_slice.hpp"
#include "Core/Config/update_config.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Core/warning_channel.hpp"

namespace core::config {

using platform::Value;

namespace {

// Built once, on first use, as a function-local static; every warning of this file goes to
// "Core.Config.operations".
const core::logging::CallableMsgLoggerAdapter& operations_logger() {
    static const core::logging::CallableMsgLoggerAdapter log = core::logging::getLogger("Core.Config.operations");
    return log;
}

ConfigDict config_of(const Value& walked) {
    const ConfigDict* config = as_config_dict(walked);
    // The processors used here give a ConfigDict at the root, so any other result is treated as an
    // internal error rather than as bad input.
    if (config == nullptr) throw std::logic_error("a configuration walk gave no configuration");
    return *config;
}

// The item `key` of a mapping, or the element `key` (an index) of a sequence, or nullptr.
const Value* child_node(const Value& container, const Value& key) {
    // Mapping-like objects are searched through their mapping view, plain mappings directly.
    if (is_walk_mapping(container))
        return (container.is_object() ? *container.as_object()->mapping_view() : container.as_mapping()).find(key);
    // A key into a scalar, a key that is not an integer, and a negative index all give nullptr; -1
    // does not count from the end, so config_slice reports it as missing.
    if (node_type(container) != NodeType::Sequence || !key.is_int() || key.as_int() < 0) return nullptr;
    const std::vector<Value>& items =
        container.is_object() ? *container.as_object()->sequence_view() : container.items();
    // The cast is done only after negatives are ruled out; for l[2] in a two-element list, 2 < 2
    // fails and the result is nullptr.
    const auto index = static_cast<std::uint64_t>(key.as_int());
    return index < items.size() ? &items[index] : nullptr;
}

void merge_into(ConfigDict& left, const ConfigDict& right, bool keep_source_if_same) {
    // Compares the identity of the table objects, not their contents.
    if (left.source_ptr() == right.source_ptr()) {
        // One table for both sides (a configuration merged into itself or into a copy of it): the
        // right entries must stay readable while the left ones are replaced.
        const ConfigDict snapshot(right, std::make_shared<SourceTable>(right.source()));
        // The snapshot has a fresh table object, so this second call takes the branch below and
        // does not recurse again.
        merge_into(left, snapshot, keep_source_if_same);
        return;
    }
    // UpdateConfig writes into `left` while the walk goes over the right tree from its root.
    UpdateConfig merge(left, right, keep_source_if_same);
    process_dict(merge, merge.right_root());
}

}  // namespace

ConfigDict set_config_source_by_lookup(const Value& mapping, const SourceLookup& lookup) {
    if (!is_walk_mapping(mapping))
        throw std::invalid_argument("a configuration is a mapping, not " + mapping.type_name());
    SetConfigSource attach(lookup);
    return config_of(process_dict(attach, mapping));
}

ConfigDict set_config_source(const Value& mapping, SourcePtr source) {
    return set_config_source_by_lookup(mapping, same_source_for_all(std::move(source)));
}

ConfigDict set_config_source(const Value& mapping, const SourceTable& table) {
    return set_config_source_by_lookup(mapping, lookup_in(table));
}

void ensure_full_config_source(const ConfigDict& config) {
    CheckSource check(config);
    process_dict(check, config.as_value());
}

void update_config(ConfigDict& left, const ConfigDict& right, bool keep_source_if_same) {
    // Both tables are checked before the merge, so a bad table on either side leaves `left`
    // unchanged.
    ensure_full_config_source(left);
    ensure_full_config_source(right);
    merge_into(left, right, keep_source_if_same);
}

ConfigDict merge_configs(const ConfigDict& left, const ConfigDict& right, bool keep_source_if_same) {
    ensure_full_config_source(left);
    ensure_full_config_source(right);
    // Starting from an empty dict, the first merge (never keeping sources) copies `left` with its
    // sources, and the second applies `right` with the caller's flag.
    ConfigDict merged;
    merge_into(merged, left, false);
    merge_into(merged, right, keep_source_if_same);
    return merged;
}

ConfigDict config_slice(const ConfigDict& config, const platform::Value& key) {
    // A tuple is the whole path and never triggers the dot warning.
    if (key.is_tuple()) return config_slice(config, CfgPath(key.as_tuple().items));
    // A dotted text still stays a single key; the warning is the only effect.
    if (key.is_text() && key.as_text().find('.') != std::string::npos) {
        const std::string warning =
            "'.' in configuration path item. Use tuple as 'path' argument to suppress this warning.";
        operations_logger().warning("%s", warning);
        core::issue_warning(warning);
    }
    return config_slice(config, CfgPath{key});
}

ConfigDict config_slice(const ConfigDict& config, const CfgPath& path) {
    ensure_full_config_source(config);
    const Value* node = nullptr;  // the root
    CfgPath followed;
    // Each key is pushed before the lookup, so the error names the path up to and including the
    // missing key: ("a", "x", "y") fails as "a.x".
    for (const Value& item : path) {
        followed.push_back(item);
        // The root is searched through entries(); every deeper node is searched through
        // child_node.
        node = node == nullptr ? config.entries().find(item) : child_node(*node, item);
        if (node == nullptr) throw ConfigKeyError("Missing '" + format_path(followed) + "' in configuration", followed);
    }
    ConfigSlice slice(config, path);
    return config_of(process_dict(slice, config.as_value()));
}

ConfigDict resolve_config_values(const ConfigDict& config, const platform::Mapping& substitutions,
                                 const PathPredicate& predicate) {
    TextValueProcessor fill(substitutions, predicate);
    ConfigDict resolved = config_of(process_dict(fill, config.as_value()));
    // The walk's result gets the input's table object, so each filled value keeps the source of
    // its template.
    resolved.set_source(config.source_ptr());
    return resolved;
}

ConfigDict hide_confidential_values(const ConfigDict& config) {
    // As in resolve_config_values, the masked result is given the input's table object.
    ConfigDict masked = config_of(core::app::hide_confidential(config.as_value()));
    masked.set_source(config.source_ptr());
    return masked;
}

}  // namespace core::config
