#pragma once
// The processor that turns a configuration into commented YAML containers, one source per value.
#include <memory>
#include <vector>

#include "Core/Config/source_table.hpp"
#include "Core/dict_processor.hpp"

namespace core::config {

/// Rebuilds every mapping and sequence as a `core::yaml::CommentedMap` or `CommentedSeq` (the root
/// `ConfigDict` becomes a plain commented mapping) and gives every scalar item whose path has a
/// non-null source the source's text form as its end-of-line comment. The mask of a confidential
/// configuration, which the YAML writer has no form for, is written as its text "{********}".
class AddSourceComments final : public DictProcessor {
public:
    /// `source` may be null, which is taken as an empty table; it must outlive the processor.
    explicit AddSourceComments(const SourceTable* source);

    platform::Value process_scalar(const CfgPath& path, const platform::Value& value) override;
    platform::Value process_dict(const CfgPath& path, const platform::Value& input, std::vector<Item> items) override;
    platform::Value process_seq(const CfgPath& path, const platform::Value& input,
                                std::vector<platform::Value> values) override;

private:
    /// The source of the scalar at `path` extended by `item`, or null.
    SourcePtr source_of(const CfgPath& path, const platform::Value& item);
    const SourceTable* source_;
    CfgPath item_path_;
};

}  // namespace core::config
