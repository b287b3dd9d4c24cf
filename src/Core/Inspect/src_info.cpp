/*
 * Builds "func (file:line)" texts for places in the code from three sources: an explicit SrcInfo
 * record, a std::source_location, and a function address read through Boost.Stacktrace's debug
 * information. The last two fill a SrcInfo and the first formats one, so all three share one
 * layout.
 */
#include "Core/Inspect/src_info.hpp"

#include <string_view>
#include <utility>

#include <boost/stacktrace/frame.hpp>

#include "Platform/Logging/log_record.hpp"

namespace core::inspect {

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
    // The name is passed through bare_function_name, as in function_src_info, so both forms name
    // functions alike.
    info.func_name = platform::logging::bare_function_name(where.function_name());
    // An empty file name stays unknown, so no empty brackets are written.
    if (where.file_name() && *where.file_name()) info.filename = where.file_name();
    if (where.line() > 0) info.line_no = static_cast<int>(where.line());
    return info;
}

std::string src_info(std::source_location where) { return src_info(src_info_of(where)); }

std::optional<SrcInfo> function_src_info(AnyFunction function) {
    const boost::stacktrace::frame frame(function);
    const std::string name = frame.name();
    if (name.empty()) return std::nullopt;
    SrcInfo info;
    info.func_name = platform::logging::bare_function_name(name);
    // A line is recorded only together with a file, matching how src_info drops a line that has no
    // file.
    if (std::string file = frame.source_file(); !file.empty()) {
        info.filename = std::move(file);
        if (const std::size_t line = frame.source_line(); line > 0) info.line_no = static_cast<int>(line);
    }
    return info;
}

}  // namespace core::inspect
