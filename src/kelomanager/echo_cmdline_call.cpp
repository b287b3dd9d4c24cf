#include "kelomanager/echo_cmdline_call.hpp"

#include "Core/App/confidential.hpp"
#include "Core/CmdLine/colors.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/TextTools/list2cmdline.hpp"

namespace kelomanager {

namespace {
// Stands in for a line break while the parts are quoted: the quoting rules never look at line
// breaks, and the shared helper would write them as "\n".
constexpr char LINE_BREAK_STAND_IN = '\x1f';

void replace_all(std::string& text, char from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, 1, to);
}
}  // namespace

std::string cmdline_call_text(const std::vector<std::string>& parts) {
    std::vector<std::string> items = parts;
    for (auto& item : items) replace_all(item, '\n', std::string(1, LINE_BREAK_STAND_IN));
    std::string line = core::texttools::list2cmdline(items);
    replace_all(line, LINE_BREAK_STAND_IN, "\n");
    return line;
}

void echo_cmdline_call(const std::vector<platform::Value>& parts, vq::EchoOptions options) {
    if (core::cmdline::debug_ctx().quiet()) return;
    std::vector<std::string> texts;
    texts.reserve(parts.size());
    for (const auto& part : parts) texts.push_back(core::app::hide_confidential(part).str());
    options.style = core::cmdline::blue;
    vq::echo(platform::Value(cmdline_call_text(texts)), options);
}

}  // namespace kelomanager
