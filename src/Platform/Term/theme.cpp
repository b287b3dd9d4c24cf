/*
 * Builds themes of named styles. The default definitions are parsed once into a map that every
 * inheriting theme shares through a shared_ptr, and each theme keeps its own parsed styles in a
 * second map. find checks the own map first, then the shared base, then returns nullptr. set and
 * layered write only to the own map, so laying names over a copy never alters the defaults or the
 * theme it was copied from.
 */
#include "Platform/Term/theme.hpp"

namespace platform::term {

const ThemeMap& default_styles() {
    // A function-local static, built on the first call and returned by reference afterwards.
    // "none" maps to the definition "none", so renderers can name a style that changes nothing.
    static const ThemeMap styles = {
        {"none", "none"},
        {"error", "bold red"},
        {"warning", "yellow"},
        {"info", "cyan"},
        {"progress.description", "none"},
        {"progress.percentage", "magenta"},
        {"progress.remaining", "cyan"},
        {"progress.elapsed", "yellow"},
        {"progress.spinner", "green"},
        {"progress.data.speed", "red"},
        {"progress.download", "green"},
        {"progress.filesize", "green"},
        {"bar.back", "color(237)"},
        {"bar.complete", "color(197)"},
        {"bar.finished", "color(106)"},
        {"bar.pulse", "color(197)"},
        {"repr.str", "not bold not italic green"},
        {"repr.number", "bold not italic cyan"},
        {"repr.bool_true", "italic bright_green"},
        {"repr.bool_false", "italic bright_red"},
        {"repr.none", "italic magenta"},
        {"repr.brace", "bold"},
        {"repr.call", "bold magenta"},
    };
    return styles;
}

namespace {

std::shared_ptr<const std::map<std::string, Style, std::less<>>> parsed_defaults() {
    // The lambda runs once, on the first call, under the language's guarantee for static
    // initialisation. A default definition that fails to parse would throw here at that first use.
    // std::less<> lets find look up a string_view without building a std::string.
    static const auto styles = [] {
        auto m = std::make_shared<std::map<std::string, Style, std::less<>>>();
        for (const auto& [name, def] : default_styles()) m->emplace(name, parse_style(def));
        return std::shared_ptr<const std::map<std::string, Style, std::less<>>>(std::move(m));
    }();
    return styles;
}

}  // namespace

Theme::Theme() : base_(parsed_defaults()) {}

Theme::Theme(const ThemeMap& definitions, bool inherit) {
    // When inherit is false, base_ stays null, so find consults only own_.
    if (inherit) base_ = parsed_defaults();
    for (const auto& [name, def] : definitions) set(name, def);
}

const Style* Theme::find(std::string_view name) const {
    if (auto it = own_.find(name); it != own_.end()) return &it->second;
    if (base_) {
        if (auto it = base_->find(name); it != base_->end()) return &it->second;
    }
    return nullptr;
}

void Theme::set(std::string name, std::string_view definition) {
    // The definition is parsed before anything is inserted, so a MarkupError leaves own_
    // unchanged. insert_or_assign replaces an earlier style of the same name.
    Style style = parse_style(definition);
    own_.insert_or_assign(std::move(name), std::move(style));
}

Theme Theme::layered(const ThemeMap& definitions) const {
    // The copy shares base_ and duplicates own_, so the new definitions land only in t.
    Theme t = *this;
    for (const auto& [name, def] : definitions) t.set(name, def);
    return t;
}

const Theme& Theme::defaults() {
    // Built on first use and shared by every caller, including default_theme().
    static const Theme theme;
    return theme;
}

const Theme& default_theme() { return Theme::defaults(); }

}  // namespace platform::term
