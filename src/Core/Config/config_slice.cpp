#include "Core/Config/config_slice.hpp"

#include "Core/Config/config_path.hpp"

namespace core::config {

using platform::Value;

ConfigSlice::ConfigSlice(const ConfigDict& config, CfgPath slice_path)
    : config_(config), slice_path_(std::move(slice_path)) {}

std::optional<DictProcessor::Item> ConfigSlice::process_item(const CfgPath& path, const Value& key, Value value) {
    if (!is_path_within(path, slice_path_)) return std::nullopt;
    return Item{key, std::move(value)};
}

Value ConfigSlice::process_scalar(const CfgPath& path, const Value& value) {
    return is_path_within(path, slice_path_) ? value : Value();
}

Value ConfigSlice::process_dict(const CfgPath& path, const Value& input, std::vector<Item> items) {
    if (!path.empty()) return DictProcessor::process_dict(path, input, std::move(items));
    // The entries within the slice path: those at and below it, shared with the given table, and
    // those on the way to it (which a table that fits its configuration has none of).
    auto table = std::make_shared<SourceTable>();
    table->replace_below(slice_path_, config_.source());
    CfgPath way;
    for (std::size_t i = 0; i + 1 < slice_path_.size(); ++i) {
        way.push_back(slice_path_[i]);
        if (const std::optional<SourcePtr> source = config_.source().find(way)) table->set(way, *source);
    }
    return Value(std::make_shared<ConfigDict>(platform::Mapping(std::move(items)), std::move(table)));
}

}  // namespace core::config
