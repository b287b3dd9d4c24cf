/*
 * Wraps arguments with a style while keeping the raw value, so one list can be rendered raw
 * (raw_args) or masked and styled (styled_args). styled_arg unwraps an existing StyledArg before
 * wrapping, so styles replace each other rather than nest. style_args applies that to a whole
 * list. styled_args masks confidential values in plain entries as well.
 */
#include "velkor/detail/vq/styled_args.hpp"

#include <memory>

#include "Core/App/confidential.hpp"

namespace vq {

platform::Value StyledArg::styled() const {
    // Masking comes before styling, so the style codes wrap the masked text and never the
    // confidential value.
    platform::Value masked = core::app::hide_confidential(raw_);
    // With an empty style the masked value is returned as it is.
    if (!style_) return masked;
    return platform::Value(style_(masked));
}

platform::Value styled_arg(const platform::Value& value, const Style& style) {
    const StyledArg* arg = value.object_as<StyledArg>();
    // Because the raw value is taken out first, restyling a green StyledArg of "x" with bold gives
    // a bold StyledArg of "x", not a nested one.
    return platform::Value(std::make_shared<StyledArg>(arg ? arg->raw() : value, style));
}

platform::List style_args(const platform::List& values, const Style& style) {
    // An empty style returns the list untouched, so existing StyledArgs keep their old style.
    if (!style) return values;
    platform::List out;
    out.reserve(values.size());
    for (const platform::Value& value : values) out.push_back(styled_arg(value, style));
    return out;
}

platform::List style_scm_args(const platform::List& values) { return style_args(values, scm_style()); }

platform::List raw_args(const platform::List& values) {
    platform::List out;
    out.reserve(values.size());
    for (const platform::Value& value : values) {
        const StyledArg* arg = value.object_as<StyledArg>();
        out.push_back(arg ? arg->raw() : value);
    }
    return out;
}

platform::List styled_args(const platform::List& values) {
    platform::List out;
    out.reserve(values.size());
    for (const platform::Value& value : values) {
        const StyledArg* arg = value.object_as<StyledArg>();
        // Plain values are masked but get no style.
        out.push_back(arg ? arg->styled() : core::app::hide_confidential(value));
    }
    return out;
}

}  // namespace vq
