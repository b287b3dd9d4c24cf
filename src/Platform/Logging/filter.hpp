#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Logging/log_record.hpp"

namespace platform::logging {

/// Decides whether a record goes on; may change the record and add fields to it.
class Filter {
public:
    /// With a name, passes only records of the logger of that name and its descendants.
    explicit Filter(std::string name = {}) : name_(std::move(name)) {}
    virtual ~Filter() = default;
    /// True to pass the record on.
    virtual bool filter(LogRecord& record);
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

/// A filter made of a function.
class FunctionFilter : public Filter {
public:
    explicit FunctionFilter(std::function<bool(LogRecord&)> fn) : fn_(std::move(fn)) {}
    bool filter(LogRecord& record) override { return fn_(record); }

private:
    std::function<bool(LogRecord&)> fn_;
};

/// What loggers and handlers share: a list of filters that all must pass a record.
class Filterer {
public:
    Filterer() = default;
    Filterer(const Filterer&) = delete;
    Filterer& operator=(const Filterer&) = delete;
    virtual ~Filterer() = default;

    /// Adds a filter once (adding it again changes nothing).
    void addFilter(std::shared_ptr<Filter> filter);
    void removeFilter(const std::shared_ptr<Filter>& filter);
    std::vector<std::shared_ptr<Filter>> filters() const;
    /// Runs the filters in order and stops at the first that refuses the record.
    bool filter(LogRecord& record) const;

private:
    mutable std::mutex filters_mutex_;
    std::vector<std::shared_ptr<Filter>> filters_;
};

}  // namespace platform::logging
