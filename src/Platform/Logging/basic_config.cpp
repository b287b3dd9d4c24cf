/*
 * Sets up the root logger once. With force, the root logger's handlers are first removed and
 * closed; if it still has handlers after that, nothing changes. Otherwise it takes the handlers
 * given, or makes one file handler or one stream handler. It gives one shared formatter to each
 * handler that has none, attaches the handlers and sets the level.
 */
#include "Platform/Logging/basic_config.hpp"

#include <stdexcept>

#include "Platform/Logging/logger.hpp"

namespace platform::logging {

void basicConfig(const BasicConfig& config) {
    Logger& root = root_logger();
    if (config.force) {
        for (const auto& h : root.handlers()) {
            root.removeHandler(h);
            h->close();
        }
    }
    // The check for conflicting settings comes after this return, so a root logger that already
    // has handlers, without force, accepts any settings silently.
    if (!root.handlers().empty()) return;
    // Counts how many of the three handler sources are set; for example, a filename together with
    // a stream gives 2.
    const int given =
        (config.filename ? 1 : 0) + (config.stream != nullptr ? 1 : 0) + (config.handlers.empty() ? 0 : 1);
    if (given > 1) throw std::invalid_argument("'stream', 'filename' and 'handlers' should not be specified together");
    std::vector<std::shared_ptr<Handler>> handlers = config.handlers;
    if (handlers.empty()) {
        if (config.filename) {
            handlers.push_back(std::make_shared<FileHandler>(*config.filename, config.filemode, config.encoding));
        } else {
            handlers.push_back(config.stream ? std::make_shared<StreamHandler>(*config.stream)
                                             : std::make_shared<StreamHandler>());
        }
    }
    const auto formatter = std::make_shared<Formatter>(config.format.value_or("%(levelname)s:%(name)s:%(message)s"),
                                                       config.datefmt, config.style);
    for (const auto& h : handlers) {
        // Handlers passed in with their own formatter keep it.
        if (!h->formatter()) h->setFormatter(formatter);
        root.addHandler(h);
    }
    if (config.level) root.setLevel(*config.level);
}

}  // namespace platform::logging
