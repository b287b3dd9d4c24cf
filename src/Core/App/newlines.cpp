/*
 * Maps each kind of line end to its text, description and names, and finds the kind a text uses.
 * `detect_newline_types` scans the text once and collects kinds into a set. `unique_newline_type`
 * turns that set into one kind or throws. `detect_newline` chains the two and returns the line
 * end's text.
 */
#include "Core/App/newlines.hpp"

#include <vector>

#include "Core/TextTools/join.hpp"

namespace core::app {

std::optional<std::string_view> newline_text(NewlineType type) {
    switch (type) {
        case NewlineType::Mac: return "\r";
        case NewlineType::Unix: return "\n";
        case NewlineType::Windows: return "\r\n";
        case NewlineType::Universal: break;
    }
    return std::nullopt;
}

std::optional<std::string_view> newline_description(NewlineType type) {
    switch (type) {
        case NewlineType::Mac: return "CR";
        case NewlineType::Unix: return "LF";
        case NewlineType::Windows: return "CR-LF";
        case NewlineType::Universal: break;
    }
    return std::nullopt;
}

namespace {
std::string_view name_of(NewlineType type) {
    switch (type) {
        case NewlineType::Mac: return "Mac";
        case NewlineType::Universal: return "Universal";
        case NewlineType::Unix: return "Unix";
        case NewlineType::Windows: return "Windows";
    }
    return "?";
}
}  // namespace

std::string to_string(NewlineType type) {
    std::string out(name_of(type));
    if (const auto description = newline_description(type)) out += " (" + std::string(*description) + ")";
    return out;
}

std::string repr(NewlineType type) { return "NewlineType." + std::string(name_of(type)); }

NewlineTypes detect_newline_types(std::string_view text) {
    NewlineTypes found;
    // Reads past the end as NUL, so the last character's follower is never taken for CR or LF.
    const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    // Stops once three kinds are found: only Unix, Mac and Windows can be added, so the set can
    // grow no further.
    for (std::size_t i = 0; i < text.size() && found.size() < 3; ++i) {
        const char before = i > 0 ? text[i - 1] : '\0';
        const char after = at(i + 1);
        // E.g. in "a\r\nb" the CR adds Windows and the LF, preceded by CR, adds nothing; in "\n\r"
        // neither character adds anything.
        if (text[i] == '\n' && before != '\r' && after != '\r') found.insert(NewlineType::Unix);
        if (text[i] == '\r' && before != '\n' && after != '\n') found.insert(NewlineType::Mac);
        if (text[i] == '\r' && after == '\n') found.insert(NewlineType::Windows);
    }
    return found;
}

NewlineType unique_newline_type(const NewlineTypes& types, const std::optional<std::string>& filename) {
    if (types.empty()) return NewlineType::Universal;
    if (types.size() == 1) return *types.begin();
    std::vector<std::string> forms;
    for (const NewlineType type : types) forms.push_back(to_string(type));
    const std::string where = filename ? " in " + *filename : "";
    // The set orders kinds by declaration, so the message lists them in that order, e.g.
    // "Unambiguous newlines in f: Unix (LF) and Windows (CR-LF)".
    throw UnambiguousNewlines("Unambiguous newlines" + where + ": " + texttools::join(", ", forms, " and "));
}

std::optional<std::string_view> detect_newline(std::string_view text, const std::optional<std::string>& filename) {
    return newline_text(unique_newline_type(detect_newline_types(text), filename));
}

}  // namespace core::app
