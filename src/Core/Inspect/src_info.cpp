#include "Core/Inspect/src_info.hpp"

#include <string_view>

namespace core::inspect {
namespace {

// The compiler's function text is a whole signature ("int ns::f(int)"); keep the qualified name.
std::string function_name(std::string_view signature) {
    const auto paren = signature.find('(');
    std::string_view head = signature.substr(0, paren);
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == ' ' && depth == 0) start = i + 1;
    }
    return std::string(head.substr(start));
}

}  // namespace

std::string src_info(const SrcInfo& info) {
    std::string text = info.module_name ? *info.module_name + "." + info.func_name : info.func_name;
    if (info.filename) {
        text += " (" + *info.filename;
        if (info.line_no) text += ":" + std::to_string(*info.line_no);
        text += ")";
    }
    return text;
}

SrcInfo src_info_of(const std::source_location& where) {
    SrcInfo info;
    info.func_name = function_name(where.function_name());
    if (where.file_name() && *where.file_name()) info.filename = where.file_name();
    if (where.line() > 0) info.line_no = static_cast<int>(where.line());
    return info;
}

std::string src_info(std::source_location where) { return src_info(src_info_of(where)); }

}  // namespace core::inspect
