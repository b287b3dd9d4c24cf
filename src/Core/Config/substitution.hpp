#pragma once
// Placeholders in configuration texts: "$NAME" or "${NAME}" replaced by named values, "$$" for "$".
#include <functional>
#include <stdexcept>
#include <string>

#include "Core/dict_processor.hpp"
#include "Core/unspecified.hpp"
#include "Platform/Value/value.hpp"

namespace core::config {

/// A placeholder whose name has no value: a key error carrying the name.
class SubstitutionKeyError : public std::out_of_range {
public:
    explicit SubstitutionKeyError(std::string name);
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

/// The lookup of placeholder values by name in a table of substitutions.
class Substitutor {
public:
    /// `context` gives the text that starts the debug messages (none: empty); `fallback` stands in
    /// for absent names unless it is `Unspecified` (or null).
    explicit Substitutor(platform::Mapping table, std::function<std::string()> context = {},
                         platform::Value fallback = core::unspecified());

    /// The value of `name`: the table's entry (a null entry counts as absent), else the fallback.
    /// Sets `substituted` when one is found; throws SubstitutionKeyError otherwise. With debug
    /// logging on, logs what it substituted or that it failed.
    platform::Value operator()(const std::string& name);

    bool substituted() const { return substituted_; }
    void set_substituted(bool on) { substituted_ = on; }

private:
    std::string context_text() const;
    platform::Mapping table_;
    std::function<std::string()> context_;
    platform::Value fallback_;
    bool substituted_ = false;
};

/// Whether the text value at a path gets its placeholders filled.
using PathPredicate = std::function<bool(const CfgPath& path, const platform::Value& value)>;

/// Fills the placeholders of every text value for whose path and value the predicate holds (no
/// predicate: none) with the text forms of the substitutions; other values and all keys stay as
/// they are. An unknown name throws SubstitutionKeyError, a "$" that starts no placeholder
/// platform::text::PlaceholderError (a std::invalid_argument) with its line and column.
class TextValueProcessor final : public DictProcessor {
public:
    TextValueProcessor(platform::Mapping substitutions, PathPredicate predicate);
    TextValueProcessor(const TextValueProcessor&) = delete;
    TextValueProcessor& operator=(const TextValueProcessor&) = delete;

    platform::Value process_scalar(const CfgPath& path, const platform::Value& value) override;

private:
    const CfgPath* context_path_ = nullptr;  // the path being filled, while it is
    Substitutor substitutor_;
    PathPredicate predicate_;
};

}  // namespace core::config
