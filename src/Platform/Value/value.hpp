#pragma once
// One dynamic value type shared by every layer: configuration values, echo and log
// arguments, JSON and YAML data, call arguments.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Value/date_time.hpp"
#include "Platform/Value/decimal.hpp"
#include "Platform/Value/object.hpp"
#include "Platform/Value/path_fwd.hpp"
#include "Platform/Value/position_index.hpp"
#include "Platform/Value/value_fwd.hpp"

namespace platform {

/// What a Value holds. Declared before the type names Path and List, which its enumerators
/// repeat, so that neither hides the other.
enum class ValueKind { Null, Bool, Int, Decimal, Float, Text, Path, DateTime, List, Tuple, Mapping, Object };

using Path = std::filesystem::path;
using List = std::vector<Value>;

/// An immutable-length sequence, distinct from a list (a tuple stays a tuple).
struct Tuple {
    std::vector<Value> items;
    friend bool operator==(const Tuple&, const Tuple&);
};

namespace detail {
/// Copy-on-write holder: copies share, the first mutation of a shared holder clones.
template <class T>
class Cow {
public:
    Cow() : p_(std::make_shared<T>()) {}
    explicit Cow(T v) : p_(std::make_shared<T>(std::move(v))) {}
    const T& get() const { return *p_; }
    T& mut() {
        if (p_.use_count() > 1) p_ = std::make_shared<T>(*p_);
        return *p_;
    }

private:
    std::shared_ptr<T> p_;
};
}  // namespace detail

class Value {
public:
    using Kind = ValueKind;

    Value() = default;
    Value(std::nullptr_t) {}
    // Copying, moving, destroying and the converting constructors are defined in value.cpp: the
    // variant's special members, instantiated in every file that includes this header, cost each
    // of them a second of compile time.
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();
    Value(bool b);
    template <class I,
              std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>, int> = 0>
    Value(I i) : Value(IntTag{}, static_cast<std::int64_t>(i)) {}
    Value(double d);
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s);
    Value(Decimal d);
    Value(const Path& p);
    Value(DateTime t);
    Value(List l);
    Value(Tuple t);
    Value(Mapping m);
    Value(std::shared_ptr<const Object> o);
    template <class O, std::enable_if_t<std::is_base_of_v<Object, O>, int> = 0>
    Value(std::shared_ptr<O> o) : Value(std::shared_ptr<const Object>(std::move(o))) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_int() const { return kind() == Kind::Int; }
    bool is_decimal() const { return kind() == Kind::Decimal; }
    bool is_float() const { return kind() == Kind::Float; }
    bool is_text() const { return kind() == Kind::Text; }
    bool is_path() const { return kind() == Kind::Path; }
    bool is_date_time() const { return kind() == Kind::DateTime; }
    bool is_list() const { return kind() == Kind::List; }
    bool is_tuple() const { return kind() == Kind::Tuple; }
    bool is_mapping() const { return kind() == Kind::Mapping; }
    bool is_object() const { return kind() == Kind::Object; }
    /// A list or a tuple.
    bool is_sequence() const { return is_list() || is_tuple(); }

    // Accessors throw std::bad_variant_access on the wrong kind.
    bool as_bool() const { return std::get<bool>(v_); }
    std::int64_t as_int() const { return std::get<std::int64_t>(v_); }
    const Decimal& as_decimal() const { return std::get<Decimal>(v_); }
    double as_float() const { return std::get<double>(v_); }
    const std::string& as_text() const { return std::get<std::string>(v_); }
    const Path& as_path() const;
    const DateTime& as_date_time() const { return std::get<DateTime>(v_); }
    const List& as_list() const { return std::get<detail::Cow<List>>(v_).get(); }
    List& as_list_mut() { return std::get<detail::Cow<List>>(v_).mut(); }
    const Tuple& as_tuple() const { return std::get<detail::Cow<Tuple>>(v_).get(); }
    const Mapping& as_mapping() const { return std::get<detail::Cow<Mapping>>(v_).get(); }
    Mapping& as_mapping_mut() { return std::get<detail::Cow<Mapping>>(v_).mut(); }
    const std::shared_ptr<const Object>& as_object() const { return std::get<std::shared_ptr<const Object>>(v_); }
    /// The items of a list or a tuple.
    const std::vector<Value>& items() const;

    /// The object as type T, or nullptr when this is not an object of that type.
    template <class T>
    const T* object_as() const {
        if (!is_object()) return nullptr;
        return dynamic_cast<const T*>(as_object().get());
    }
    template <class T>
    std::shared_ptr<const T> object_ptr_as() const {
        if (!is_object()) return nullptr;
        return std::dynamic_pointer_cast<const T>(as_object());
    }

    /// Text form: texts as they are, None/True/False, numbers, paths in native form,
    /// containers as their debug form, objects by their own `str`.
    std::string str() const;
    /// Debug representation: quoted texts ('a'), [1, 'a'], (1,), {'k': 1}, objects' `repr`.
    std::string repr() const;
    /// Truth value: false for null, false, zero, empty text and containers; objects decide.
    bool truthy() const;
    /// Name of the kind as the system's messages show it ("str", "int", "dict", ...).
    std::string type_name() const;

    /// Equal values hash alike; an object with a plain value (Object::plain_value) compares
    /// and hashes as that value.
    std::size_t hash() const;
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    struct Null {};
    struct IntTag {};
    Value(IntTag, std::int64_t i);
    // A path is shared and never changed, like a list's items until one is changed; holding it
    // by pointer lets this header do with a declaration of std::filesystem::path.
    std::variant<Null, bool, std::int64_t, Decimal, double, std::string, std::shared_ptr<const Path>, DateTime,
                 detail::Cow<List>, detail::Cow<Tuple>, detail::Cow<Mapping>, std::shared_ptr<const Object>>
        v_;
};

struct ValueHash {
    std::size_t operator()(const Value& v) const { return v.hash(); }
};

/// An ordered mapping: insertion order is kept, an existing key keeps its place when set again.
class Mapping {
public:
    using Entry = std::pair<Value, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    Mapping() = default;
    Mapping(std::initializer_list<Entry> entries);
    explicit Mapping(std::vector<Entry> entries);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    /// Iteration that may change values (never keys).
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const std::vector<Entry>& entries() const { return entries_; }

    const Value* find(const Value& key) const;
    Value* find(const Value& key);
    bool contains(const Value& key) const { return find(key) != nullptr; }
    /// Throws std::out_of_range naming the key when it is missing.
    const Value& at(const Value& key) const;
    /// Inserts a null value at the end when the key is missing.
    Value& operator[](const Value& key);
    /// Sets the value; a new key goes to the end, an existing one keeps its place.
    void set(Value key, Value value);
    bool erase(const Value& key);

    friend bool operator==(const Mapping& a, const Mapping& b) { return a.entries_ == b.entries_; }

private:
    // Small mappings are searched linearly. Larger ones (manifests, big documents) keep an index
    // of entry positions, so that finding or adding a key costs O(1) on average.
    static constexpr std::size_t INDEX_THRESHOLD = 16;
    std::ptrdiff_t index_of(const Value& key) const;
    void rebuild_index();
    std::vector<Entry> entries_;
    PositionIndex index_;  // empty below INDEX_THRESHOLD entries
};

/// Python-style quoting of a text for debug representations: 'a', "it's", '\n' escaped.
std::string quote_text(std::string_view text);
/// Shortest text that reads back as the same double, with ".0" for whole numbers ("1.0", "1e+20", "inf").
std::string float_text(double d);

}  // namespace platform
