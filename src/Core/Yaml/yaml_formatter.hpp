#pragma once
// A YAML writer with fixed indentation and quoting rules that keeps end-of-line comments.
#include <optional>
#include <stdexcept>
#include <string>

#include "Platform/Value/value.hpp"

namespace core::yaml {

/// A value that YAML writing has no form for: "Cannot represent {class_name} object: {repr}".
class RepresentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Writes values as YAML. Mapping keys keep their order. With an indentation n above 0 the output
/// is in block style: each mapping level is indented by n; a sequence's dashes stand n columns right
/// of its parent and its items' text n + 2 columns; a mapping or sequence that is an item of a
/// sequence starts on the line after its dash. With indentation 0 the output is in flow style
/// (braces and brackets, wrapped after 80 columns), and a single-entry mapping in a flow sequence
/// keeps its braces. Paths and decimals are written as texts; texts are single-quoted when
/// `quote_values` (double-quoted with escapes when they hold characters single quotes cannot), else
/// plain where a reader gives back the same text; keys are plain where safe, single-quoted when
/// `quote_keys`. End-of-line comments of `CommentedMap`/`CommentedSeq` follow their line's value
/// after one blank (block style only).
class YamlFormatter {
public:
    /// `indent` unset means 4. Throws std::invalid_argument for a negative indentation.
    explicit YamlFormatter(std::optional<int> indent = std::nullopt, bool quote_keys = false, bool quote_values = true);

    /// The YAML text of `obj`, ending with a line break. Throws RepresentError.
    std::string dumps(const platform::Value& obj) const;

    int indent() const { return indent_; }
    bool quote_keys() const { return quote_keys_; }
    bool quote_values() const { return quote_values_; }

private:
    int indent_;
    bool quote_keys_;
    bool quote_values_;
};

/// A new `YamlFormatter` with these settings.
YamlFormatter yaml_formatter(std::optional<int> indent = std::nullopt, bool quote_keys = false,
                             bool quote_values = true);

/// The YAML text of `obj` from a new `YamlFormatter`, with trailing white space (the final line
/// break included) removed.
std::string dump_with_yaml_formatter(const platform::Value& obj, std::optional<int> indent = std::nullopt,
                                     bool quote_keys = false, bool quote_values = true);

}  // namespace core::yaml
