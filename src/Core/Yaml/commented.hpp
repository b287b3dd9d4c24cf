#pragma once
// Mappings and sequences that carry end-of-line comments for the YAML writer.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Value/value.hpp"

namespace core::yaml {

/// Turns a comment text into the stored end-of-line form: "# " is put in front unless it
/// begins with "#"; a text beginning with "# " and a line break loses the "# " and gets a line
/// break in front; otherwise a text beginning with "#" gets one blank in front. "by default"
/// thus becomes " # by default", which the writer puts after the value and one more blank.
std::string eol_comment_text(std::string comment);

/// A mapping whose keys may carry end-of-line comments. Walks see it as a mapping; a rebuilt
/// one keeps the comments of the keys it still has. Fill it before sharing it through a Value.
class CommentedMap final : public platform::Object {
public:
    CommentedMap() = default;
    explicit CommentedMap(platform::Mapping entries) : entries_(std::move(entries)) {}

    const platform::Mapping& entries() const { return entries_; }
    platform::Mapping& entries() { return entries_; }

    /// Attaches `comment` (see `eol_comment_text`) to the line of `key`.
    void add_eol_comment(const platform::Value& key, std::string comment);
    /// The stored comment of `key`, or nullptr.
    const std::string* eol_comment(const platform::Value& key) const;

    std::string class_name() const override { return "Core.Yaml.commented.CommentedMap"; }
    std::string repr() const override { return platform::Value(entries_).repr(); }
    bool truthy() const override { return !entries_.empty(); }
    /// Equal to another commented mapping with equal entries (comments are not compared).
    bool equals(const platform::Object& other) const override;
    std::size_t hash() const override { return platform::Value(entries_).hash(); }
    const platform::Mapping* mapping_view() const override { return &entries_; }
    std::shared_ptr<const platform::Object> rebuild_mapping(platform::Mapping entries) const override;

private:
    platform::Mapping entries_;
    platform::Mapping comments_;  // key -> stored comment text
};

/// A sequence whose elements may carry end-of-line comments. Walks see it as a sequence; a
/// rebuilt one has no comments (its elements may have moved).
class CommentedSeq final : public platform::Object {
public:
    CommentedSeq() = default;
    explicit CommentedSeq(std::vector<platform::Value> items) : items_(std::move(items)) {}

    const std::vector<platform::Value>& items() const { return items_; }
    std::vector<platform::Value>& items() { return items_; }

    /// Attaches `comment` (see `eol_comment_text`) to the line of element `index`.
    void add_eol_comment(std::size_t index, std::string comment);
    const std::string* eol_comment(std::size_t index) const;

    std::string class_name() const override { return "Core.Yaml.commented.CommentedSeq"; }
    std::string repr() const override { return platform::Value(platform::List(items_)).repr(); }
    bool truthy() const override { return !items_.empty(); }
    bool equals(const platform::Object& other) const override;
    std::size_t hash() const override { return platform::Value(platform::List(items_)).hash(); }
    const std::vector<platform::Value>* sequence_view() const override { return &items_; }
    std::shared_ptr<const platform::Object> rebuild_sequence(std::vector<platform::Value> items) const override;

private:
    std::vector<platform::Value> items_;
    std::map<std::size_t, std::string> comments_;
};

}  // namespace core::yaml
