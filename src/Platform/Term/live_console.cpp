#include "Platform/Term/live_console.hpp"

#include <memory>

namespace platform::term {
namespace {

// Counts a write in progress for as long as it runs, whatever it throws.
class Nesting {
public:
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& depth_;
};

}  // namespace

std::string LiveConsole::clear_lines(std::size_t line_count) {
    if (line_count == 0) return {};
    std::string out = "\r\x1b[2K";
    for (std::size_t i = 1; i < line_count; ++i) out += "\x1b[1A\x1b[2K";
    return out;
}

void LiveConsole::write_above(const std::function<void()>& write) {
    const std::lock_guard lock(mutex_);
    if (depth_ > 0 || region_.owner == nullptr || region_.line_count == 0) {
        const Nesting nesting(depth_);
        write();
        return;
    }
    const Nesting nesting(depth_);
    region_.write(clear_lines(region_.line_count));
    write();
    region_.write(region_.fresh);
}

void LiveConsole::draw_region(const void* owner, std::string_view text, std::string fresh, std::size_t line_count,
                              Write write) {
    const std::lock_guard lock(mutex_);
    const Nesting nesting(depth_);
    write(text);
    if (region_.owner != nullptr && region_.owner != owner) return;
    region_ = Region{owner, std::move(fresh), line_count, std::move(write)};
}

void LiveConsole::end_region(const void* owner, std::string_view text, const Write& write) {
    const std::lock_guard lock(mutex_);
    // Forgotten before the write, which may fail: a region must never outlive its display.
    if (region_.owner == owner) region_ = Region{};
    const Nesting nesting(depth_);
    if (!text.empty()) write(text);
}

LiveConsole& process_console() {
    // Never destroyed: log records may be written from other objects' destructors at exit.
    static auto* console = std::make_unique<LiveConsole>().release();
    return *console;
}

}  // namespace platform::term
