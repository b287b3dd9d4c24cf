#pragma once
// The processor that merges one configuration into another, value by value, with their sources.
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Config/config_dict.hpp"
#include "Core/dict_processor.hpp"

namespace core::config {

/// Run over the right configuration, changes the left one and its table in place:
///
/// | right     | left                         | result at the key               | left sources                 |
/// |-----------|------------------------------|---------------------------------|------------------------------|
/// | scalar    | absent, a different scalar   | right scalar                    | right entry copied           |
/// | scalar    | equal scalar                 | right scalar (left one kept     | right entry copied (kept     |
/// |           |                              | with `keep_source_if_same`)     | with `keep_source_if_same`)  |
/// | scalar    | mapping or sequence          | right scalar                    | entries under left replaced  |
/// | mapping   | mapping                      | left mapping, merged key by key | per key                      |
/// | mapping   | absent, scalar, sequence     | the right mapping               | entries under left replaced  |
/// | sequence  | anything                     | the right sequence              | entries under left replaced  |
///
/// A mapping or sequence that the right side gives whole is the right one itself, of its own kind
/// (values share their containers; a mapping-like object such as a `ConfidentialConfigDict` stays
/// one), and its entries are shared with the right table, so it takes no time of its own. A
/// mapping merged into keeps the kind of the left one (a mapping-like object is rebuilt), except
/// that it becomes confidential when the right one is: a confidential mapping stays confidential.
/// Keys only the left side has stay, in their places; a replaced key keeps its place. The walk's
/// own result is not used. Both tables must fit their configurations (`ensure_full_config_source`);
/// the left configuration must outlive the processor.
class UpdateConfig final : public DictProcessor {
public:
    UpdateConfig(ConfigDict& left, const ConfigDict& right, bool keep_source_if_same = false);
    ~UpdateConfig() override;
    UpdateConfig(const UpdateConfig&) = delete;
    UpdateConfig& operator=(const UpdateConfig&) = delete;

    /// The right configuration's root, to be walked.
    const platform::Value& right_root() const { return right_root_; }

    void push_path(const platform::Value& key) override;
    void pop_path() override;
    platform::Value process_scalar(const CfgPath& path, const platform::Value& value) override;
    platform::Value process_dict(const CfgPath& path, const platform::Value& input, std::vector<Item> items) override;
    platform::Value process_seq(const CfgPath& path, const platform::Value& input,
                                std::vector<platform::Value> values) override;
    bool keeps_items() const override { return false; }
    /// Only the right mappings that are merged into left ones are walked.
    bool enters(const CfgPath& path, const platform::Value& container) override;

private:
    // A left mapping being merged into. A mapping-like object (which is immutable), or a plain
    // mapping that is to become the right one's confidential kind, is merged into a copy of its
    // entries and rebuilt as `kind` when it is left.
    struct LeftNode {
        platform::Value* slot;
        std::optional<platform::Mapping> entries;
        std::shared_ptr<const platform::Object> kind;
    };
    platform::Value* child_slot(LeftNode& node, const platform::Value& key);
    void store(LeftNode& node, const platform::Value& key, const platform::Value& value);
    static void leave(LeftNode& node);

    ConfigDict& left_;
    platform::Value right_root_;
    platform::Value left_root_;
    SourceTable& left_source_;
    const SourceTable& right_source_;
    bool keep_source_if_same_;
    std::deque<LeftNode> left_nodes_;  // a deque keeps the entries of the nodes below in place
    std::vector<const platform::Value*> right_nodes_;
    CfgPath path_;
    bool container_pushed_ = false;
    bool enter_ = true;
};

}  // namespace core::config
