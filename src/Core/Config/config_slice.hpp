#pragma once
// The processor that cuts the part at a path out of a configuration, keeping full paths.
#include <vector>

#include "Core/Config/config_dict.hpp"
#include "Core/dict_processor.hpp"

namespace core::config {

/// Keeps the items whose paths are within the slice path (`is_path_within`): the mappings on the
/// way to it, with only the key that leads on, and everything below it. At the root it gives a new
/// `ConfigDict` whose table holds the entries of the given configuration's table within the slice
/// path. A sequence on the way keeps its one element, renumbered in the rebuilt sequence, while
/// that element's source entries keep the old index.
class ConfigSlice final : public DictProcessor {
public:
    ConfigSlice(const ConfigDict& config, CfgPath slice_path);

    std::optional<Item> process_item(const CfgPath& path, const platform::Value& key, platform::Value value) override;
    platform::Value process_scalar(const CfgPath& path, const platform::Value& value) override;
    platform::Value process_dict(const CfgPath& path, const platform::Value& input, std::vector<Item> items) override;

private:
    const ConfigDict& config_;
    CfgPath slice_path_;
};

}  // namespace core::config
