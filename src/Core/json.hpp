#pragma once
// The system's JSON layer: paths, date-times, tuples and commentable containers are converted to
// JSON forms first, decimals are written exactly, fractional numbers are read back as decimals.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Json/json_reader.hpp"
#include "Platform/Json/json_writer.hpp"
#include "Platform/Value/value.hpp"

namespace core::json {

using platform::json::ParseError;
using platform::json::ParseOptions;
using platform::json::WriteError;

/// Options of `dumps` and `dump`; the defaults are the system's.
struct DumpOptions {
    /// Blanks per nesting level; unset: one line.
    std::optional<int> indent = 4;
    /// Escape non-ASCII characters as \uXXXX; by default they are written as they are.
    bool ensure_ascii = false;
    /// Unset: "," with an indent, ", " without; and ": ".
    std::optional<std::string> item_separator;
    std::optional<std::string> key_separator;
    /// Called for values that have no JSON form even after the conversions; its result is written.
    /// Unset: WriteError "Object of type {class_name} is not JSON serializable".
    std::function<platform::Value(const platform::Value&)> default_fn;
};

/// The value with the conversions applied, recursively: mappings (also mapping-like objects) become
/// new mappings with converted keys and values, lists, tuples and sequence-like objects become lists,
/// paths their native text, date-times their ISO 8601 text ("T" between date and time, six digits of
/// fractional seconds when not zero, the UTC offset when there is one); anything else is kept.
platform::Value to_json_data(const platform::Value& obj);

/// The JSON text of `obj` after `to_json_data`. Throws WriteError for values without JSON form.
std::string dumps(const platform::Value& obj, const DumpOptions& options = {});
/// `dumps` written to a text stream.
void dump(const platform::Value& obj, std::ostream& out, const DumpOptions& options = {});

/// Reads JSON; numbers with a fraction or an exponent become exact decimals unless
/// `options.parse_float` says otherwise, integers stay integers. Throws ParseError.
platform::Value loads(std::string_view text, const ParseOptions& options = {});
/// `loads` of the whole stream's contents.
platform::Value load(std::istream& in, const ParseOptions& options = {});

/// The decimal rule alone, for callers that write JSON without the conversions of `dumps`:
/// decimals are written exactly, anything without JSON form is a WriteError naming its type.
class DecimalJsonEncoder {
public:
    explicit DecimalJsonEncoder(platform::json::WriteOptions options = {});
    std::string encode(const platform::Value& obj) const;

private:
    platform::json::WriteOptions options_;
};

}  // namespace core::json
