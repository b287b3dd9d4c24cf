/*
 * Implements Value's members out of line: its text forms, truth, hashing and equality, the ordered
 * Mapping, and Object's default hooks. kind() is the variant's index, so the ValueKind enumerators
 * must stay in the variant's order. Comparison and hashing first pass both sides through
 * compared_as, so an object standing for a plain value behaves as that value. Mapping keeps its
 * entries in a vector and, from INDEX_THRESHOLD entries on, a PositionIndex of their positions
 * tagged by the key hashes.
 */
#include "Platform/Value/value.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>

#include "Platform/Os/path_text.hpp"

namespace platform {

bool operator==(const Tuple& a, const Tuple& b) { return a.items == b.items; }

Value::Value(const Value& other) = default;
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(const Value& other) = default;
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;
Value::Value(bool b) : v_(b) {}
Value::Value(IntTag, std::int64_t i) : v_(i) {}
Value::Value(double d) : v_(d) {}
Value::Value(const char* s) : v_(std::string(s)) {}
Value::Value(std::string s) : v_(std::move(s)) {}
Value::Value(std::string_view s) : v_(std::string(s)) {}
Value::Value(Decimal d) : v_(std::move(d)) {}
Value::Value(DateTime t) : v_(t) {}
// Containers go into a copy-on-write holder, so a copied Value shares its container until
// as_list_mut or as_mapping_mut clones it.
Value::Value(List l) : v_(detail::Cow<List>(std::move(l))) {}
Value::Value(Tuple t) : v_(detail::Cow<Tuple>(std::move(t))) {}
Value::Value(Mapping m) : v_(detail::Cow<Mapping>(std::move(m))) {}
Value::Value(const Path& p) : v_(std::make_shared<const Path>(p)) {}
// A null pointer leaves the variant at Null, so an Object-kind value never holds null; operator==
// relies on this when it calls equals.
Value::Value(std::shared_ptr<const Object> o) {
    if (o) v_ = std::move(o);
}

const Path& Value::as_path() const { return *std::get<std::shared_ptr<const Path>>(v_); }

const std::vector<Value>& Value::items() const {
    // Every kind other than tuple goes to as_list, which throws std::bad_variant_access for a
    // non-list.
    if (is_tuple()) return as_tuple().items;
    return as_list();
}

std::string quote_text(std::string_view text) {
    const bool has_single = text.find('\'') != std::string_view::npos;
    const bool has_double = text.find('"') != std::string_view::npos;
    // Single quotes are the default; double quotes are used only for a text with a single quote
    // and no double quote, so "it's" needs no escape, while a text with both kinds uses single
    // quotes and escapes them.
    const char q = (has_single && !has_double) ? '"' : '\'';
    std::string out(1, q);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c == q) {
                    out += '\\';
                    out += c;
                } else if (u < 0x20 || u == 0x7f) {
                    out += fmt::format("\\x{:02x}", u);
                } else {
                    out += c;
                }
        }
    }
    out += q;
    return out;
}

std::string float_text(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    std::string s = fmt::format("{}", d);
    // fmt's "{}" prints a whole double such as 1 as "1", so ".0" is added; "1e+20" already has an
    // "e" and stays as it is.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

namespace {

std::string join_repr(const std::vector<Value>& items) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) s += ", ";
        s += items[i].repr();
    }
    return s;
}

// Mixes h into the seed with a constant and shifts of the seed, so the order in which hashes are
// combined matters.
std::size_t combine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::string Value::str() const {
    switch (kind()) {
        case Kind::Text: return as_text();
        case Kind::Path: return os::path_to_utf8(as_path());  // UTF-8, never the ANSI code page
        case Kind::Object: return as_object()->str();
        case Kind::DateTime: return as_date_time().str();
        case Kind::Decimal: return as_decimal().text();
        // Null, bools, ints, floats and containers fall back to repr, so the str of a list shows
        // its texts quoted.
        default: return repr();
    }
}

std::string Value::repr() const {
    switch (kind()) {
        case Kind::Null: return "None";
        case Kind::Bool: return as_bool() ? "True" : "False";
        case Kind::Int: return std::to_string(as_int());
        case Kind::Decimal: return "Decimal('" + as_decimal().text() + "')";
        case Kind::Float: return float_text(as_float());
        case Kind::Text: return quote_text(as_text());
        case Kind::Path: return "Path(" + quote_text(os::path_to_utf8(as_path())) + ")";
        case Kind::DateTime: return "datetime(" + quote_text(as_date_time().str()) + ")";
        case Kind::List: return "[" + join_repr(as_list()) + "]";
        case Kind::Tuple: {
            const auto& items = as_tuple().items;
            // A one-item tuple keeps the trailing comma, "(1,)", which tells it apart from a
            // parenthesised value.
            return "(" + join_repr(items) + (items.size() == 1 ? ",)" : ")");
        }
        case Kind::Mapping: {
            std::string s = "{";
            bool first = true;
            for (const auto& [k, v] : as_mapping()) {
                if (!first) s += ", ";
                first = false;
                s += k.repr() + ": " + v.repr();
            }
            return s + "}";
        }
        case Kind::Object: return as_object()->repr();
    }
    return {};
}

bool Value::truthy() const {
    switch (kind()) {
        case Kind::Null: return false;
        case Kind::Bool: return as_bool();
        case Kind::Int: return as_int() != 0;
        // A decimal's truth comes from its double value, so any spelling of zero, such as "0.00",
        // is false.
        case Kind::Decimal: return as_decimal().to_double() != 0.0;
        case Kind::Float: return as_float() != 0.0;
        case Kind::Text: return !as_text().empty();
        case Kind::Path:
        case Kind::DateTime: return true;
        case Kind::List: return !as_list().empty();
        case Kind::Tuple: return !as_tuple().items.empty();
        case Kind::Mapping: return !as_mapping().empty();
        case Kind::Object: return as_object()->truthy();
    }
    return false;
}

std::string Value::type_name() const {
    switch (kind()) {
        case Kind::Null: return "NoneType";
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Decimal: return "Decimal";
        case Kind::Float: return "float";
        case Kind::Text: return "str";
        case Kind::Path: return "Path";
        case Kind::DateTime: return "datetime";
        case Kind::List: return "list";
        case Kind::Tuple: return "tuple";
        case Kind::Mapping: return "dict";
        case Kind::Object: return as_object()->class_name();
    }
    return {};
}

namespace {

// What a value is in comparisons and hashing: an object that stands for a plain value is that value.
const Value& compared_as(const Value& v) {
    if (!v.is_object()) return v;
    const Value* plain = v.as_object()->plain_value();
    // Only one level is followed: a plain value that is itself an object is ignored, the value
    // compares as itself, and there is no recursion.
    return plain != nullptr && !plain->is_object() ? *plain : v;
}

}  // namespace

std::size_t Value::hash() const {
    // A value standing for a plain value hashes as that value, which keeps hash consistent with
    // operator==, since == makes the same substitution.
    if (const Value& plain = compared_as(*this); &plain != this) return plain.hash();
    // The kind seeds every hash, so Int 1 and Float 1.0 hash apart, just as they compare unequal.
    const std::size_t k = static_cast<std::size_t>(kind());
    switch (kind()) {
        case Kind::Null: return k;
        case Kind::Bool: return combine(k, as_bool());
        case Kind::Int: return combine(k, std::hash<std::int64_t>()(as_int()));
        case Kind::Decimal: return combine(k, std::hash<std::string>()(as_decimal().text()));
        case Kind::Float: return combine(k, std::hash<double>()(as_float()));
        case Kind::Text: return combine(k, std::hash<std::string>()(as_text()));
        case Kind::Path: return combine(k, std::filesystem::hash_value(as_path()));
        case Kind::DateTime: return combine(k, std::hash<std::int64_t>()(as_date_time().to_unix_microseconds()));
        case Kind::List:
        case Kind::Tuple: {
            std::size_t h = k;
            // Lists and tuples combine their items in order from different seeds, so [1, 2] and
            // (1, 2) hash apart and also compare unequal.
            for (const auto& v : items()) h = combine(h, v.hash());
            return h;
        }
        case Kind::Mapping: {
            std::size_t h = k;
            // Entries are combined in insertion order, matching Mapping's ==, which compares entry
            // vectors in order: {'a': 1, 'b': 2} and {'b': 2, 'a': 1} are unequal.
            for (const auto& [key, v] : as_mapping()) h = combine(combine(h, key.hash()), v.hash());
            return h;
        }
        case Kind::Object: return combine(k, as_object()->hash());
    }
    return k;
}

bool operator==(const Value& a_value, const Value& b_value) {
    const Value& a = compared_as(a_value);
    const Value& b = compared_as(b_value);
    // Kinds must match after substitution, so 1 == 1.0 and 1 == True are both false.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Value::Kind::Null: return true;
        case Value::Kind::Bool: return a.as_bool() == b.as_bool();
        case Value::Kind::Int: return a.as_int() == b.as_int();
        case Value::Kind::Decimal: return a.as_decimal() == b.as_decimal();
        // Floats compare with ==, so a NaN never equals itself, and a NaN key is never found again
        // in a mapping.
        case Value::Kind::Float: return a.as_float() == b.as_float();
        case Value::Kind::Text: return a.as_text() == b.as_text();
        case Value::Kind::Path: return a.as_path() == b.as_path();
        case Value::Kind::DateTime: return a.as_date_time() == b.as_date_time();
        case Value::Kind::List: return a.as_list() == b.as_list();
        case Value::Kind::Tuple: return a.as_tuple() == b.as_tuple();
        case Value::Kind::Mapping: return a.as_mapping() == b.as_mapping();
        case Value::Kind::Object: {
            const auto& x = a.as_object();
            const auto& y = b.as_object();
            // Same pointer first, then the object's own equals; neither pointer is null because
            // the constructor stores no null object.
            return x == y || x->equals(*y);
        }
    }
    return false;
}

// ---- Mapping ----

Mapping::Mapping(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    // Going through set means a repeated key keeps its first place and takes its last value:
    // {{"a", 1}, {"a", 2}} holds 'a': 2 once.
    for (const auto& [k, v] : entries) set(k, v);
}

Mapping::Mapping(std::vector<Entry> entries) {
    entries_.reserve(entries.size());
    for (auto& entry : entries) set(std::move(entry.first), std::move(entry.second));
}

namespace {

// Folds the key's 64-bit hash into the 32-bit tag the index stores; adding and searching both use
// it, so they agree.
std::uint32_t hash_tag(const Value& key) { return PositionIndex::tag_of(key.hash()); }

}  // namespace

void Mapping::rebuild_index() {
    index_.clear();
    // Below INDEX_THRESHOLD (16) entries the index stays empty, and index_of searches linearly.
    if (entries_.size() < INDEX_THRESHOLD) return;
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.add(hash_tag(entries_[i].first), i);
}

std::ptrdiff_t Mapping::index_of(const Value& key) const {
    // The index only narrows the search to slots with the same tag; the lambda still compares the
    // keys, so tag collisions give no false matches.
    if (!index_.empty()) {
        const std::size_t slot =
            index_.find_slot(hash_tag(key), [&](std::size_t position) { return entries_[position].first == key; });
        const auto position = index_.position_at(slot);
        return position ? static_cast<std::ptrdiff_t>(*position) : -1;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

const Value* Mapping::find(const Value& key) const {
    const auto i = index_of(key);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].second;
}

Value* Mapping::find(const Value& key) {
    const auto i = index_of(key);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].second;
}

const Value& Mapping::at(const Value& key) const {
    if (const auto* v = find(key)) return *v;
    throw std::out_of_range("key not found: " + key.repr());
}

Value& Mapping::operator[](const Value& key) {
    if (auto* v = find(key)) return *v;
    set(key, Value());
    // find found nothing, so set has appended the key, and its entry is the last one.
    return entries_.back().second;
}

void Mapping::set(Value key, Value value) {
    if (auto* v = find(key)) {
        *v = std::move(value);
        return;
    }
    // The cap keeps every position, plus one, within the 32 bits a PositionIndex slot stores.
    if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("a mapping holds at most 2^32 - 2 entries");
    // The tag is computed before the key is moved into the entry, and only when an index exists to
    // take it.
    const std::uint32_t tag = index_.empty() ? 0 : hash_tag(key);
    entries_.emplace_back(std::move(key), std::move(value));
    // An existing index takes the new position directly; reaching INDEX_THRESHOLD builds the index
    // over all entries at once.
    if (!index_.empty())
        index_.add(tag, entries_.size() - 1);
    else if (entries_.size() >= INDEX_THRESHOLD)
        rebuild_index();
}

bool Mapping::erase(const Value& key) {
    const auto i = index_of(key);
    if (i < 0) return false;
    // Erasing shifts every later entry down by one, so the index is rebuilt rather than patched;
    // the rebuild also drops it once the mapping falls below the threshold.
    entries_.erase(entries_.begin() + i);
    rebuild_index();
    return true;
}

// ---- Object defaults ----

std::string Object::str() const { return repr(); }
std::string Object::repr() const { return "<" + class_name() + " object>"; }
// The default hash is the object's address, which matches the identity test in the default equals.
std::size_t Object::hash() const { return std::hash<const void*>()(this); }
// The parameters are by value because overriders keep them; the defaults only refuse.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
std::shared_ptr<const Object> Object::rebuild_mapping(Mapping) const {
    // These default hooks throw std::logic_error naming the class, for every type that does not
    // override them.
    throw std::logic_error(class_name() + " cannot be rebuilt from entries");
}
// NOLINTNEXTLINE(performance-unnecessary-value-param)
std::shared_ptr<const Object> Object::rebuild_sequence(std::vector<Value>) const {
    throw std::logic_error(class_name() + " cannot be rebuilt from elements");
}
// nullopt means the object exposes no record fields.
std::optional<Mapping> Object::record_fields() const { return std::nullopt; }
std::shared_ptr<const Object> Object::rebuild_record(const Mapping&) const {
    throw std::logic_error(class_name() + " cannot be rebuilt from fields");
}

}  // namespace platform
