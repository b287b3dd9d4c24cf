/*
 * Takes the destination's lock file, polling every 100 ms while another run holds it and informing
 * once that it waits. A filesystem error turns into a WARNING and no lock.
 */
#include "kelomanager/destination_lock.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include "Core/FileTools/path_text.hpp"
#include "Core/interrupt.hpp"
#include "kelomanager/extract_log.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

std::optional<core::filetools::LockFile> lock_destination(const fs::path& dest, std::string_view doing) {
    const fs::path lock_path = dest / fs::path(LOCK_FILE_NAME);
    bool told = false;
    for (;;) {
        try {
            // Run on every attempt: it does nothing when the directory exists, and it recreates
            // one removed while waiting.
            fs::create_directories(dest);
            if (auto lock = core::filetools::LockFile::try_lock(lock_path)) return lock;
        } catch (const fs::filesystem_error& e) {
            extract_logger().warning("Cannot lock %s (%s); going on without the lock",
                                     core::filetools::path_to_utf8(lock_path), e.code().message());
            return std::nullopt;
        }
        // told keeps the waiting message to one per call, however long the wait.
        if (!told) {
            inform("Waiting for another run that is " + std::string(doing) + " " + core::filetools::path_to_utf8(dest) +
                   "...");
            told = true;
        }
        // Polling keeps one way of waiting on every system, with Ctrl+C answered within a moment.
        core::check_interrupt();
        // Checking for a break on both sides of the sleep answers Ctrl+C within one 100 ms pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        core::check_interrupt();
    }
}

}  // namespace kelomanager
