#pragma once
// Command-line arguments that carry a style of their own, so that a shown command line can
// colour each argument while the quoting stays outside the colour codes.
#include <string>

#include "Platform/Value/object.hpp"
#include "Platform/Value/value.hpp"
#include "velkor/detail/vq/styles.hpp"

namespace vq {

/// One argument and its style (empty: unstyled).
class StyledArg final : public platform::Object {
public:
    StyledArg(platform::Value raw, Style style) : raw_(std::move(raw)), style_(std::move(style)) {}

    const platform::Value& raw() const { return raw_; }
    const Style& style() const { return style_; }
    /// The raw argument with confidential values masked, then styled when there is a style.
    platform::Value styled() const;

    std::string class_name() const override { return "vq.StyledArg"; }
    /// The text form of `styled`.
    std::string str() const override { return styled().str(); }
    /// The raw argument's debug form.
    std::string repr() const override { return raw_.repr(); }

private:
    platform::Value raw_;
    Style style_;
};

/// Wraps a value (unwrapping a StyledArg first) as a StyledArg with `style`.
platform::Value styled_arg(const platform::Value& value, const Style& style);

/// One entry per value: the value unchanged when `style` is empty, else a StyledArg of its raw
/// argument with `style` (an old style is replaced).
platform::List style_args(const platform::List& values, const Style& style);
/// `style_args` with `scm_style`.
platform::List style_scm_args(const platform::List& values);
/// Every StyledArg replaced by its raw argument.
platform::List raw_args(const platform::List& values);
/// Every StyledArg replaced by its `styled` value; other values masked, not styled.
platform::List styled_args(const platform::List& values);

}  // namespace vq
