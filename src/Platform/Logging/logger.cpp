/*
 * Keeps the process-wide tree of named loggers and sends each record from a logger up through its
 * ancestors' handlers. A leaked Manager singleton owns every logger except the root in a
 * name-sorted map guarded by one mutex. It links each logger to its nearest existing ancestor
 * through an atomic parent pointer, and re-points descendants when an intermediate logger is
 * created. A log call checks isEnabledFor, builds a record, runs the logger's filters and then
 * callHandlers; reset_logging returns all of this, including the last-resort handler, to its
 * starting state.
 */
#include "Platform/Logging/logger.hpp"

#include <algorithm>
#include <map>

namespace platform::logging {

namespace detail {
void apply_keyword(LogOptions& options, const ExcInfo& k) {
    // An ExcInfo replaces both the error and its text, so a later exc_info among the arguments
    // wins.
    options.exc_info = k.error;
    options.exc_text = k.text;
}
void apply_keyword(LogOptions& options, const Extra& k) {
    for (const auto& [key, value] : k.fields) options.extra.set(key, value);
}
void apply_keyword(LogOptions& options, const StackInfo& k) { options.stack_info = k.enabled; }
// A whole LogOptions replaces everything gathered so far, so keywords placed before it are lost
// while those after it still apply.
void apply_keyword(LogOptions& options, const LogOptions& k) { options = k; }
}  // namespace detail

class Manager {
public:
    static Manager& instance() {
        // Never destroyed: other objects' destructors may still log at exit.
        static auto* m = std::make_unique<Manager>().release();
        return *m;
    }

    Logger& get(std::string_view name) {
        // The root is answered without the lock and never enters loggers_, which is why all() and
        // logger_names leave it out.
        if (name.empty() || name == "root") return root_;
        const std::lock_guard guard(mutex_);
        if (const auto it = loggers_.find(name); it != loggers_.end()) return *it->second;
        auto owned = std::make_unique<Logger>(std::string(name), NOTSET);
        Logger& logger = *owned;
        loggers_.emplace(logger.name(), std::move(owned));
        logger.parent_.store(nearest_ancestor(logger.name()), std::memory_order_release);
        // Existing descendants whose parent is above the new logger now hang from it.
        const std::string prefix = logger.name() + ".";
        // The prefix ends in a dot so that "a.bx" is not taken for a child of "a.b". Example: if
        // "a.b.c" hangs from the root, creating "a.b" re-points it, while "a.b.c.d", hanging from
        // "a.b.c", keeps its longer-named parent.
        for (auto it = loggers_.lower_bound(prefix); it != loggers_.end() && it->first.starts_with(prefix); ++it) {
            Logger* p = it->second->parent();
            if (p == &root_ || p->name().size() < logger.name().size()) {
                it->second->parent_.store(&logger, std::memory_order_release);
            }
        }
        return logger;
    }

    Logger& root() { return root_; }

    bool exists(std::string_view name) {
        const std::lock_guard guard(mutex_);
        return loggers_.find(name) != loggers_.end();
    }

    std::vector<Logger*> all() {
        const std::lock_guard guard(mutex_);
        std::vector<Logger*> out;
        for (const auto& [name, logger] : loggers_) out.push_back(logger.get());
        return out;
    }

    std::atomic<int> disable_level{NOTSET};

private:
    Logger* nearest_ancestor(const std::string& name) {
        std::string_view rest = name;
        // Tries ever shorter prefixes: for "a.b.c" it looks up "a.b", then "a", and falls back to
        // the root.
        for (auto dot = rest.rfind('.'); dot != std::string_view::npos; dot = rest.rfind('.')) {
            rest = rest.substr(0, dot);
            if (const auto it = loggers_.find(rest); it != loggers_.end()) return it->second.get();
        }
        return &root_;
    }

    std::mutex mutex_;
    Logger root_{"root", WARNING};
    std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers_;
};

Logger::Logger(std::string name, int level) : name_(std::move(name)), level_(level) {}

void Logger::setLevel(int level) { level_.store(level, std::memory_order_relaxed); }

int Logger::getEffectiveLevel() const {
    // The walk stops at the first level that is set; with the root at its default WARNING, it ends
    // at the root.
    for (const Logger* l = this; l != nullptr; l = l->parent()) {
        const int lv = l->level();
        if (lv != NOTSET) return lv;
    }
    return NOTSET;
}

bool Logger::isEnabledFor(int level) const {
    if (disabled()) return false;
    // disable(WARNING) stores 30, so records of level 30 and below are dropped here before the
    // tree is consulted.
    if (Manager::instance().disable_level.load(std::memory_order_relaxed) >= level) return false;
    return level >= getEffectiveLevel();
}

void Logger::addHandler(std::shared_ptr<Handler> handler) {
    register_handler(handler);
    const std::lock_guard guard(handlers_mutex_);
    // Duplicates are found by shared_ptr equality, so adding the same handler object twice keeps a
    // single entry.
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) {
        handlers_.push_back(std::move(handler));
    }
}

void Logger::removeHandler(const std::shared_ptr<Handler>& handler) {
    const std::lock_guard guard(handlers_mutex_);
    std::erase(handlers_, handler);
}

std::vector<std::shared_ptr<Handler>> Logger::handlers() const {
    const std::lock_guard guard(handlers_mutex_);
    return handlers_;
}

bool Logger::hasHandlers() const {
    for (const Logger* l = this; l != nullptr; l = l->parent()) {
        {
            const std::lock_guard guard(l->handlers_mutex_);
            if (!l->handlers_.empty()) return true;
        }
        if (!l->propagate()) break;
    }
    return false;
}

Logger& Logger::getChild(std::string_view suffix) const {
    if (parent() == nullptr) return get_logger(suffix);
    return get_logger(name_ + "." + std::string(suffix));
}

void Logger::log_record(int level, std::string msg, List args, const LogOptions& options,
                        const std::source_location& where) {
    LogRecord record = make_record(name_, level, std::move(msg), std::move(args), options, where);
    handle(record);
}

void Logger::handle(LogRecord& record) {
    if (disabled() || !filter(record)) return;
    callHandlers(record);
}

void Logger::callHandlers(LogRecord& record) {
    std::size_t found = 0;
    for (Logger* l = this; l != nullptr; l = l->parent()) {
        // handlers() returns a copy, so the handlers run without the lock held and may add or
        // remove handlers meanwhile.
        for (const auto& h : l->handlers()) {
            // The count is taken before the level test, so a handler that skips the record still
            // keeps last_resort out.
            ++found;
            if (record.levelno >= h->level()) h->handle(record);
        }
        if (!l->propagate()) break;
    }
    if (found == 0) {
        if (auto h = last_resort(); h && record.levelno >= h->level()) h->handle(record);
    }
}

void Logger::reset(int level) {
    std::vector<std::shared_ptr<Handler>> old;
    {
        const std::lock_guard guard(handlers_mutex_);
        // Handlers are swapped out under the lock and closed after it; an exception from one close
        // is swallowed so the rest still close.
        old.swap(handlers_);
    }
    for (const auto& h : old) {
        try {
            h->close();
        } catch (...) {}
    }
    for (const auto& f : filters()) removeFilter(f);
    setLevel(level);
    set_propagate(true);
    set_disabled(false);
}

Logger& get_logger(std::string_view name) { return Manager::instance().get(name); }
Logger& root_logger() { return Manager::instance().root(); }
bool logger_exists(std::string_view name) { return Manager::instance().exists(name); }

std::vector<std::string> logger_names() {
    std::vector<std::string> names;
    for (const Logger* l : Manager::instance().all()) names.push_back(l->name());
    return names;
}

void disable(int level) { Manager::instance().disable_level.store(level, std::memory_order_relaxed); }

void reset_logging() {
    auto& m = Manager::instance();
    // The root is not in all(), so it is reset on its own, back to WARNING.
    for (Logger* l : m.all()) l->reset(NOTSET);
    m.root().reset(WARNING);
    m.disable_level.store(NOTSET);
    auto h = std::make_shared<StreamHandler>();
    h->setLevel(WARNING);
    set_last_resort(std::move(h));
    set_report_clock({});
    set_full_error_reports(false);
}

}  // namespace platform::logging
