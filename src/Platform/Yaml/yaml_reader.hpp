#pragma once
// YAML text into `platform::Value`, with the place of every key, value and element kept.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Value/value.hpp"

namespace platform::yaml {

/// A place in the text, both numbers counted from 0; columns count code points. The reader takes
/// texts below 4 GiB, so both fit in 32 bits, and a document keeps two places per item in 16 bytes.
struct Mark {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    friend bool operator==(const Mark&, const Mark&) = default;
};

/// Where one item of a mapping or sequence was written: the key and the value of a mapping
/// entry; for a sequence element both are the element's place. The place of a mapping or
/// sequence is where it begins (its anchor, first key, "-" or bracket); a node reached through an
/// alias has the place of the anchored node.
struct ItemMarks {
    Mark key;
    Mark value;
    friend bool operator==(const ItemMarks&, const ItemMarks&) = default;
};

/// Text that is not a YAML document this reader accepts. The message ends with, or names, the
/// line and column (both from 1): "duplicate key 'a' at line 2, column 1 (first at line 1,
/// column 1)".
class LoadError : public std::runtime_error {
public:
    LoadError(const std::string& message, Mark mark) : std::runtime_error(message), mark_(mark) {}
    /// Where the problem is (from 0).
    Mark mark() const { return mark_; }

private:
    Mark mark_;
};

struct LoadOptions {
    /// Deepest nesting of mappings and sequences accepted.
    std::size_t max_depth = 100;
};

/// What the reader read: the value and the places of its items. The value's mappings and
/// sequences are plain `Mapping`s and `List`s; their places are found through the containers
/// themselves, so a copy of the value (or of any container in it) finds them too, as long as the
/// copy is unchanged and the document lives.
class Document {
public:
    /// The document's value; null for a document without content.
    const Value& root() const { return root_; }
    /// Gives the value up, leaving null: a reader done with the places takes the containers over
    /// without copying them (a taken container changed later is no longer found).
    Value take_root() { return std::exchange(root_, Value()); }
    /// Where the value begins.
    Mark root_mark() const { return root_mark_; }
    /// The places of the items of `container`, one per item in item order, when it is one of the
    /// document's mappings or sequences; nullptr for anything else.
    const std::vector<ItemMarks>* item_marks(const Value& container) const;

private:
    friend class Loader;
    Value root_;
    Mark root_mark_;
    std::unordered_map<const void*, std::vector<ItemMarks>> marks_;
};

/// Reads one YAML document from UTF-8 text. Mappings keep the order of their keys; scalars
/// without a tag and not quoted are resolved by the YAML 1.2 core schema (`resolve_plain`);
/// quoted and block scalars are texts; the tags of the core schema ("!!str", "!!int", ...)
/// are honoured and any other tag is refused. An alias gives the anchored value with the places
/// where it was written: an aliased mapping or sequence is the anchored container itself. The
/// plain key "<<" is YAML's merge key: its value, a mapping or a list of mappings, gives the
/// entries that the mapping lacks, where the key stands (an earlier mapping's win over a later
/// one's, the mapping's own wherever written), each with the places where it was written.
/// Throws LoadError, with line and column, for a syntax error, text that is not UTF-8 or holds
/// control characters, a second document, a duplicate key, a key that is not a number (".nan",
/// which equals no key), a mapping or sequence used as a key, an undefined alias, an alias inside
/// the container it names, aliases that would copy more (one for each node, the bytes of each
/// text) than the text holds in bytes, a merge key whose value is not a mapping or a list of
/// mappings, an integer beyond the 64-bit range, or nesting deeper than `max_depth` (aliased
/// containers included). Empty text, or text with only comments, gives a null document. A
/// leading byte order mark is skipped. A text of 4 GiB or more is refused at its start.
Document load(std::string_view text, const LoadOptions& options = {});

}  // namespace platform::yaml
