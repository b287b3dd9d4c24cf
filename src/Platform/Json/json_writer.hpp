#pragma once
// `platform::Value` into JSON text, with exact decimals written as bare numbers.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "Platform/Value/value.hpp"

namespace platform::json {

/// A value without JSON form, a mapping key of the wrong kind, invalid UTF-8 in a text, or nesting
/// beyond the limit.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WriteOptions {
    /// Unset: everything on one line. Set (0 or more): every element and member on its own line,
    /// indented by that many blanks per level.
    std::optional<int> indent;
    /// Write every character outside printable ASCII as \uXXXX (lower-case hex, surrogate pairs
    /// above U+FFFF); otherwise only control characters are escaped.
    bool ensure_ascii = true;
    /// Between elements; unset: "," with an indent, ", " without.
    std::optional<std::string> item_separator;
    /// Between a key and its value; unset: ": ".
    std::optional<std::string> key_separator;
    /// Called for a value without JSON form; its result is written in its place. Unset: WriteError
    /// "Object of type {type} is not JSON serializable".
    std::function<Value(const Value&)> default_fn;
    /// Deepest nesting written.
    std::size_t max_depth = 1000;
};

/// The JSON text of `value`. Null, booleans, integers, floats (NaN and infinities as NaN, Infinity,
/// -Infinity), texts, lists, tuples and mappings (also mapping- and sequence-like objects) have a JSON
/// form; a `Decimal` is written as its exact text (in JSON's number syntax) without quotes. Mapping keys may be texts,
/// integers, floats, booleans or null (the last four become texts). Empty containers are "[]" and "{}".
std::string write(const Value& value, const WriteOptions& options = {});

/// Appends the JSON string literal of UTF-8 `text` to `out`. Throws WriteError on invalid UTF-8.
void write_string(std::string& out, std::string_view text, bool ensure_ascii);

}  // namespace platform::json
