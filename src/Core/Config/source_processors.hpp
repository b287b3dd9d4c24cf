#pragma once
// The processors that attach, read, check and remove the sources of configuration values.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "Core/Config/config_dict.hpp"
#include "Core/dict_processor.hpp"
#include "Platform/Yaml/yaml_reader.hpp"

namespace core::config {

/// Gives the source of the value at a path; throws std::out_of_range when it has none.
using SourceLookup = std::function<SourcePtr(const CfgPath&)>;

/// A lookup that gives `source` for every path.
SourceLookup same_source_for_all(SourcePtr source);
/// A lookup in `table` (which must outlive it); a path without an entry throws std::out_of_range.
SourceLookup lookup_in(const SourceTable& table);

/// Attaches sources: the walk gives a new `ConfigDict` whose root entries are the input root's own
/// (nested mappings and sequences are the input's) and whose table has the looked-up source of
/// every scalar leaf. For a root that is not a mapping the walk's result is no `ConfigDict`.
class SetConfigSource final : public DictProcessor {
public:
    explicit SetConfigSource(SourceLookup lookup);

    platform::Value process_scalar(const CfgPath& path, const platform::Value& value) override;
    platform::Value process_dict(const CfgPath& path, const platform::Value& input, std::vector<Item> items) override;
    platform::Value process_seq(const CfgPath& path, const platform::Value& input,
                                std::vector<platform::Value> values) override;
    bool keeps_items() const override { return false; }

private:
    SourceLookup lookup_;
    std::shared_ptr<SourceTable> result_;
};

/// Removes from a table the entries of every scalar leaf of the node it walks; the node's own
/// path is given, so a scalar node (or `Unspecified`) removes the entry at that path.
class RemoveConfigSource final : public DictProcessor {
public:
    RemoveConfigSource(SourceTable& table, CfgPath node_path);

    void push_path(const platform::Value& key) override;
    void pop_path() override;
    platform::Value process_scalar(const CfgPath& path, const platform::Value& value) override;
    platform::Value process_dict(const CfgPath& path, const platform::Value& input, std::vector<Item> items) override;
    platform::Value process_seq(const CfgPath& path, const platform::Value& input,
                                std::vector<platform::Value> values) override;
    bool keeps_items() const override { return false; }

private:
    SourceTable& table_;
    CfgPath path_;
};

/// Runs `RemoveConfigSource` over `node`, which stands at `path`.
void remove_config_source(SourceTable& table, const CfgPath& path, const platform::Value& node);

/// Gives every scalar leaf of a value read by the YAML reader (walk the document's own value) the
/// source `file` at the leaf's place in `table` (`SourceTable::set_placed`, which keeps the place
/// as two numbers), in the order of the walk. A mapping or sequence without places, or with a
/// different number of places than items, is an internal error (std::logic_error).
class GetSourceLocations final : public DictProcessor {
public:
    GetSourceLocations(const platform::yaml::Document& document, std::shared_ptr<const FileConfigSource> file,
                       SourceTable& table);

    void push_path(const platform::Value& key) override;
    platform::Value process_scalar(const CfgPath& path, const platform::Value& value) override;
    platform::Value process_dict(const CfgPath& path, const platform::Value& input, std::vector<Item> items) override;
    platform::Value process_seq(const CfgPath& path, const platform::Value& input,
                                std::vector<platform::Value> values) override;
    bool keeps_items() const override { return false; }
    bool enters(const CfgPath& path, const platform::Value& container) override;

private:
    // The places of the items of a container being walked, and the item being visited.
    struct Level {
        const std::vector<platform::yaml::ItemMarks>* marks;
        std::size_t next;
        std::size_t item;
    };
    const platform::yaml::Document& document_;
    std::shared_ptr<const FileConfigSource> file_;
    SourceTable& table_;
    std::vector<Level> levels_;
};

/// Checks a configuration's table against its scalar leaves: at the root it throws
/// MissingConfigSourceError for leaves without an entry (in walk order; a null source counts as
/// present), else RedundantConfigSourceError for entries of no leaf (in table order).
class CheckSource final : public DictProcessor {
public:
    explicit CheckSource(const ConfigDict& config);

    platform::Value process_scalar(const CfgPath& path, const platform::Value& value) override;
    platform::Value process_dict(const CfgPath& path, const platform::Value& input, std::vector<Item> items) override;
    platform::Value process_seq(const CfgPath& path, const platform::Value& input,
                                std::vector<platform::Value> values) override;
    bool keeps_items() const override { return false; }

private:
    const ConfigDict& config_;
    std::size_t scalars_ = 0;
    std::vector<CfgPath> missing_;
};

}  // namespace core::config
