/*
 * Pulls a factory's named arguments out of a Mapping one at a time. Each take_* method removes the
 * entry through take, checks its kind and, for text and paths, converts one into the other. The
 * require_* forms add a missing-argument error on top, and finish, called last, rejects whatever
 * no one took. Every error is a ConfigError whose message starts with the what_ label and whose
 * key path is the argument's name alone.
 */
#include "Platform/Logging/kwargs.hpp"

#include <limits>
#include <string>

#include "Platform/Os/path_text.hpp"

namespace platform::logging {

// Objects are answered through their mapping_view, and the pointer it gives is returned as is.
const Mapping* mapping_of(const Value& value) {
    if (value.is_mapping()) return &value.as_mapping();
    if (value.is_object()) return value.as_object()->mapping_view();
    return nullptr;
}

std::optional<Value> Kwargs::take(std::string_view name) {
    const Value key(name);
    const Value* v = args_.find(key);
    if (v == nullptr) return std::nullopt;
    Value out = *v;
    // The entry is erased even when its value is null, so an explicit null is consumed and never
    // reaches finish as unexpected.
    args_.erase(key);
    if (out.is_null()) return std::nullopt;
    return out;
}

void Kwargs::wrong(std::string_view name, const Value& v, std::string_view expected) const {
    throw ConfigError(
        what_ + ": argument " + quote_text(name) + " must be " + std::string(expected) + ", not " + v.repr(),
        {Value(name)});
}

std::optional<std::string> Kwargs::take_text(std::string_view name) {
    auto v = take(name);
    if (!v) return std::nullopt;
    if (v->is_text()) return v->as_text();
    if (v->is_path()) return os::path_to_utf8(v->as_path());
    wrong(name, *v, "a text");
}

std::optional<std::int64_t> Kwargs::take_int(std::string_view name) {
    auto v = take(name);
    if (!v) return std::nullopt;
    if (v->is_int()) return v->as_int();
    wrong(name, *v, "a whole number");
}

std::optional<int> Kwargs::take_int_from(std::string_view name, int least) {
    const auto v = take_int(name);
    if (!v) return std::nullopt;
    // The upper bound matters because take_int gives 64-bit values: with least 1, the value
    // 5000000000 fails here instead of wrapping in the cast below.
    if (*v < least || *v > std::numeric_limits<int>::max()) {
        throw ConfigError(what_ + ": argument " + quote_text(name) + " must be a whole number from " +
                              std::to_string(least) + " to " + std::to_string(std::numeric_limits<int>::max()) +
                              ", not " + std::to_string(*v),
                          {Value(name)});
    }
    return static_cast<int>(*v);
}

std::optional<bool> Kwargs::take_bool(std::string_view name) {
    auto v = take(name);
    if (!v) return std::nullopt;
    if (v->is_bool()) return v->as_bool();
    wrong(name, *v, "true or false");
}

std::optional<std::filesystem::path> Kwargs::take_path(std::string_view name) {
    auto v = take(name);
    if (!v) return std::nullopt;
    if (v->is_path()) return v->as_path();
    if (v->is_text()) return os::utf8_to_path(v->as_text());
    wrong(name, *v, "a file name");
}

std::string Kwargs::require_text(std::string_view name) {
    auto t = take_text(name);
    if (!t) throw ConfigError(what_ + ": missing argument " + quote_text(name), {Value(name)});
    return *t;
}

std::filesystem::path Kwargs::require_path(std::string_view name) {
    auto p = take_path(name);
    if (!p) throw ConfigError(what_ + ": missing argument " + quote_text(name), {Value(name)});
    // A text argument of "" converts to an empty path, so it is rejected here as empty rather than
    // as missing.
    if (p->empty())
        throw ConfigError(what_ + ": argument " + quote_text(name) + " is an empty file name", {Value(name)});
    return *p;
}

void Kwargs::finish() const {
    if (!args_.empty()) {
        throw ConfigError(what_ + ": unexpected argument " + quote_text(args_.begin()->first.str()),
                          {args_.begin()->first});
    }
}

}  // namespace platform::logging
