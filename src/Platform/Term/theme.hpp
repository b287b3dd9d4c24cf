#pragma once
// Themes: named styles that markup tags and renderers refer to ("error", "progress.description").
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Term/style.hpp"

namespace platform::term {

/// Style names to style definitions, as callers write themes: {{"error", "bold red"}}.
using ThemeMap = std::map<std::string, std::string, std::less<>>;

/// A set of named styles. Copies are cheap: the default styles are shared, and only the
/// styles laid over them are held per theme.
class Theme {
public:
    /// The default theme (see `default_styles`).
    Theme();
    /// `definitions` laid over the default styles, or standing alone when `inherit` is false.
    /// Throws MarkupError when a definition is invalid.
    explicit Theme(const ThemeMap& definitions, bool inherit = true);

    /// The style of that name, or nullptr.
    const Style* find(std::string_view name) const;
    /// Adds or replaces one style; throws MarkupError when the definition is invalid.
    void set(std::string name, std::string_view definition);
    /// This theme with `definitions` laid over it.
    Theme layered(const ThemeMap& definitions) const;

    /// The process-wide default theme.
    static const Theme& defaults();

private:
    using Styles = std::map<std::string, Style, std::less<>>;
    std::shared_ptr<const Styles> base_;
    Styles own_;
};

/// The process-wide default theme (the same object as `Theme::defaults()`).
const Theme& default_theme();

/// The definitions of the default theme: the names used by the system's renderers
/// ("error", "warning", "progress.description", "progress.percentage", "progress.remaining",
/// "progress.elapsed", "progress.spinner", "progress.data.speed", "bar.back", "bar.complete",
/// "bar.finished", "bar.pulse", and the "repr.*" styles of highlighted values).
const ThemeMap& default_styles();

}  // namespace platform::term
