/*
 * Holds the comment normalisation and the two containers that carry end-of-line comments. A map
 * keeps its comments in a second Mapping keyed like its entries, and a sequence keeps them in a
 * std::map by index. Equality and hashing look only at the entries or items. A rebuilt map keeps
 * the comments of the keys it still has; a rebuilt sequence starts with none.
 */
#include "Core/Yaml/commented.hpp"

namespace core::yaml {

using platform::Value;

// Examples: "by default" becomes "# by default" and then " # by default". "# \nx" becomes "\nx".
// "#x" becomes " #x". An empty text becomes " # ".
std::string eol_comment_text(std::string comment) {
    if (comment.empty() || comment.front() != '#') comment = "# " + comment;
    // rfind with position 0 works as a prefix test.
    if (comment.rfind("# \n", 0) == 0) return "\n" + comment.substr(2);
    if (comment.front() == '#') comment = " " + comment;
    return comment;
}

void CommentedMap::add_eol_comment(const Value& key, std::string comment) {
    comments_.set(key, Value(eol_comment_text(std::move(comment))));
}

const std::string* CommentedMap::eol_comment(const Value& key) const {
    const Value* c = comments_.find(key);
    // nullptr when the key has no comment.
    return c == nullptr ? nullptr : &c->as_text();
}

bool CommentedMap::equals(const platform::Object& other) const {
    const auto* o = dynamic_cast<const CommentedMap*>(&other);
    // A plain mapping with the same entries is not equal, and comments play no part in the
    // comparison.
    return o != nullptr && o->entries_ == entries_;
}

std::shared_ptr<const platform::Object> CommentedMap::rebuild_mapping(platform::Mapping entries) const {
    auto rebuilt = std::make_shared<CommentedMap>(std::move(entries));
    // Comments of keys that were dropped are not copied.
    for (const auto& [key, comment] : comments_)
        if (rebuilt->entries_.contains(key)) rebuilt->comments_.set(key, comment);
    return rebuilt;
}

void CommentedSeq::add_eol_comment(std::size_t index, std::string comment) {
    // A second comment for the same index replaces the first. The index is not checked against the
    // number of items.
    comments_[index] = eol_comment_text(std::move(comment));
}

const std::string* CommentedSeq::eol_comment(std::size_t index) const {
    const auto it = comments_.find(index);
    return it == comments_.end() ? nullptr : &it->second;
}

bool CommentedSeq::equals(const platform::Object& other) const {
    const auto* o = dynamic_cast<const CommentedSeq*>(&other);
    return o != nullptr && o->items_ == items_;
}

std::shared_ptr<const platform::Object> CommentedSeq::rebuild_sequence(std::vector<Value> items) const {
    // The comments are dropped, since the elements may be in new positions.
    return std::make_shared<CommentedSeq>(std::move(items));
}

}  // namespace core::yaml
