/*
 * Reads and writes console modes by stream name through the current console_api(), and keeps one
 * process-wide list of modes to write back later. update_console_mode is the only function here
 * that adds to that list: it reads the mode, changes just the masked bits, writes it, and records
 * the old mode. The first record installs an exit handler that replays the list newest first.
 * set_console_stream_mode writes a whole mode to the standard handle and records nothing.
 */
#include "Core/Win/console_mode.hpp"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "Core/Win/console_api.hpp"
#include "Core/Win/terminal.hpp"

namespace core::win {

namespace {

// Stream name and previous mode, in the order they were registered; the mutex guards items across
// threads.
struct Restorations {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::uint32_t>> items;
};

Restorations& restorations() {
    static Restorations r;
    return r;
}

void run_at_exit() { run_console_mode_restorations(); }

void register_restoration(std::string_view stream_name, std::uint32_t mode) {
    static std::once_flag once;
    Restorations& r = restorations();  // constructed before the exit handler is registered
    // call_once installs the handler only once, even when threads race. Because r already exists
    // at that point, the language runs run_at_exit before r is destroyed.
    std::call_once(once, [] { std::atexit(run_at_exit); });
    const std::lock_guard lock(r.mutex);
    r.items.emplace_back(std::string(stream_name), mode);
}

}  // namespace

std::uint32_t get_console_mode(std::string_view stream_name) {
    return console_api().get_device_mode(stream_info(stream_name));
}

void set_console_mode(std::string_view stream_name, std::uint32_t mode) {
    console_api().set_device_mode(stream_info(stream_name), mode);
}

void update_console_mode(std::string_view stream_name, std::uint32_t flags, std::uint32_t mask) {
    const std::uint32_t current = get_console_mode(stream_name);
    // Example: current 0b10011 (19), flags = mask = 4. The masked bits are 0 and 4, so they
    // differ, and updated = (19 & ~4) | 4 = 23. When the bits already agree, nothing is written or
    // recorded, so repeated calls do not stack restorations.
    if ((current & mask) == (flags & mask)) return;
    const std::uint32_t updated = (current & ~mask) | (flags & mask);
    set_console_mode(stream_name, updated);
    // Recorded only after the write call returns, so an exception while opening the device leaves
    // no entry.
    register_restoration(stream_name, current);
}

void set_console_stream_mode(std::string_view stream_name, const StreamModeOptions& options) {
    // Checked before the stream lookup, so this error wins even over an unknown name.
    if (!options.newline_auto_return && !options.enable_virtual_terminal_processing)
        throw std::logic_error("newline_auto_return == False requires enable_virtual_terminal_processing == True");
    const StreamInfo& stream = stream_info(stream_name);
    std::uint32_t mode = 0;
    if (options.wrap_at_eol) mode |= ENABLE_WRAP_AT_EOL_OUTPUT;
    if (options.enable_virtual_terminal_processing) mode |= ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    if (options.enable_processed_output) mode |= ENABLE_PROCESSED_OUTPUT;
    // With the defaults the mode is 2 | 4 | 1 | 8 = 15.
    if (!options.newline_auto_return) mode |= DISABLE_NEWLINE_AUTO_RETURN;
    console_api().set_std_handle_mode(stream.std_handle, mode);
}

void init() {
    // Only the stdout device is updated, whichever stream is the terminal.
    if (is_terminal("stdout") || is_terminal("stderr"))
        update_console_mode("stdout", ENABLE_VIRTUAL_TERMINAL_PROCESSING, ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::vector<std::pair<std::string, std::uint32_t>> pending_console_mode_restorations() {
    Restorations& r = restorations();
    const std::lock_guard lock(r.mutex);
    // Returns a copy taken under the lock, so the caller never sees a list that is half changed.
    return r.items;
}

void run_console_mode_restorations() {
    std::vector<std::pair<std::string, std::uint32_t>> items;
    {
        Restorations& r = restorations();
        const std::lock_guard lock(r.mutex);
        // Swapping empties the shared list under the lock, and the writes then happen outside it.
        // A later run, such as the exit handler after a manual call, finds nothing left to do.
        items.swap(r.items);
    }
    // Newest first, so the oldest mode is the one left in place.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // Each failure is swallowed on its own, so the remaining entries are still written.
        try {
            set_console_mode(it->first, it->second);
        } catch (...) {
            // The console may be gone at exit; nothing is left to restore then.
        }
    }
}

}  // namespace core::win
