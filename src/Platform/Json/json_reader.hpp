#pragma once
// JSON text into `platform::Value`, keeping the exact text of fractional numbers.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Value/value.hpp"

namespace platform::json {

/// Malformed JSON, invalid UTF-8, numbers out of range or nesting beyond the limit. The message
/// names the line and column (both from 1) where they are known, which is always except for depth.
class ParseError : public std::runtime_error {
public:
    ParseError(const std::string& message, std::size_t line, std::size_t column)
        : std::runtime_error(message), line_(line), column_(column) {}
    /// 0 when unknown.
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }

private:
    std::size_t line_;
    std::size_t column_;
};

struct ParseOptions {
    /// Turns the exact text of a number with a fraction or an exponent into a value;
    /// unset: an exact `Decimal`.
    std::function<Value(std::string_view)> parse_float;
    /// Deepest nesting of arrays and objects accepted.
    std::size_t max_depth = 1000;
};

/// Reads one JSON document. Objects become ordered mappings (a repeated key keeps its first position
/// and takes the last value), arrays lists, integers int64; integers beyond the int64 range become
/// exact decimals. A leading UTF-8 byte order mark is skipped. Throws ParseError.
Value parse(std::string_view text, const ParseOptions& options = {});

}  // namespace platform::json
