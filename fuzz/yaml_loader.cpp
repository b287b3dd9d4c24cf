// User YAML into values with places: parse_user_yaml never fails otherwise than with a user
// error, and every mapping and sequence of what it gives has one place per item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "Core/App/user_yaml.hpp"
#include "Core/errors.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Walks the document with an explicit stack rather than recursion. It checks that every mapping
// and list has item marks, exactly one per item, and that no mark's key or value line exceeds
// `lines`; scalars have no marks and are skipped.
void check_places(const platform::yaml::Document& doc, std::size_t lines) {
    std::vector<const platform::Value*> pending{&doc.root()};
    while (!pending.empty()) {
        const platform::Value* value = pending.back();
        pending.pop_back();
        if (!value->is_mapping() && !value->is_list()) continue;
        const std::vector<platform::yaml::ItemMarks>* marks = doc.item_marks(*value);
        check(marks != nullptr);
        for (const platform::yaml::ItemMarks& m : *marks) check(m.key.line <= lines && m.value.line <= lines);
        if (value->is_mapping()) {
            check(marks->size() == value->as_mapping().size());
            for (const auto& entry : value->as_mapping()) pending.push_back(&entry.second);
        } else {
            check(marks->size() == value->as_list().size());
            for (const platform::Value& item : value->as_list()) pending.push_back(&item);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const platform::yaml::Document doc = core::app::parse_user_yaml(text);
        // Counts each LF and each CR as a line break, so a CR LF pair counts twice; the count only
        // has to be an upper bound, e.g. "a: 1\r\nb: 2" gives 3 and the bound passed on is 4.
        std::size_t lines = 1;
        for (const char c : text) lines += c == '\n' || c == '\r' ? 1 : 0;
        check_places(doc, lines + 1);
    } catch (const core::UserError&) {}
    return 0;
}
