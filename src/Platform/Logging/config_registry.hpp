#pragma once
// The names a logging configuration may use: factories of handlers, formatters and filters,
// and "ext://" references to values.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Logging/filter.hpp"
#include "Platform/Logging/formatter.hpp"
#include "Platform/Logging/handler.hpp"
#include "Platform/Logging/kwargs.hpp"
#include "Platform/Value/object.hpp"
#include "Platform/Value/value.hpp"

namespace platform::logging {

/// An output stream as a configuration value ("ext://sys.stdout").
class StreamObject : public Object {
public:
    explicit StreamObject(std::ostream& out, std::string name) : out_(&out), name_(std::move(name)) {}
    std::string class_name() const override { return "logging.Stream"; }
    std::string repr() const override { return "<stream " + name_ + ">"; }
    std::ostream& stream() const { return *out_; }

private:
    std::ostream* out_;
    std::string name_;
};

using HandlerFactory = std::function<std::shared_ptr<Handler>(Kwargs&)>;
using FormatterFactory = std::function<std::shared_ptr<Formatter>(Kwargs&)>;
using FilterFactory = std::function<std::shared_ptr<Filter>(Kwargs&)>;
/// Gives the value of an "ext://" reference when a configuration is applied.
using ExtResolver = std::function<Value()>;

/// The names a configuration may use: factories for "()" and "class" (written bare or after
/// "ext://"), and "ext://" references to values. Holds the facility's own ("logging.StreamHandler",
/// "logging.FileHandler", "logging.handlers.RotatingFileHandler",
/// "logging.handlers.TimedRotatingFileHandler", "logging.NullHandler", "logging.Formatter",
/// "logging.Filter", "ext://sys.stdout", "ext://sys.stderr"); other components add theirs.
class ConfigRegistry {
public:
    ConfigRegistry();
    void add_handler_factory(std::string_view name, HandlerFactory factory);
    void add_formatter_factory(std::string_view name, FormatterFactory factory);
    void add_filter_factory(std::string_view name, FilterFactory factory);
    /// Registers "ext://" followed by `name`.
    void add_ext(std::string_view name, ExtResolver resolver);

    const HandlerFactory* handler_factory(std::string_view name) const;
    const FormatterFactory* formatter_factory(std::string_view name) const;
    const FilterFactory* filter_factory(std::string_view name) const;
    /// Resolves "ext://" references inside a value (lists and mappings included); other values
    /// are returned unchanged. Throws ConfigError for an unknown reference.
    Value resolve(const Value& value) const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

/// `name` without a leading "ext://": the name a registry keeps it under.
std::string_view strip_ext(std::string_view name);

/// The process's registry.
ConfigRegistry& config_registry();

}  // namespace platform::logging
