/*
 * Applies a dictionary logging configuration in two phases. First it builds every formatter,
 * filter and handler, and plans each named logger's level, propagation, handlers and filters,
 * without touching the running loggers. Any error closes the handlers built so far and surfaces as
 * a ConfigError carrying the key path of the faulty entry. Then it shuts down the old handlers,
 * detaches them from every logger and applies the plans. Finally it resets or disables existing
 * loggers the configuration does not name. Formatters and filters are built before the handlers
 * that refer to them.
 */
#include "Platform/Logging/dict_config.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Logging/logger.hpp"
#include "Platform/Value/value.hpp"

namespace platform::logging {
namespace {

using KeyPath = std::vector<Value>;

// Inside a catch: throws `message` about `base`, followed by the key path of the error being
// handled when it has one, with that error nested.
[[noreturn]] void rethrow_below(KeyPath base, const std::string& message) {
    // The bare throw rethrows the exception being handled so that its type can be examined. For
    // example, an error at {"formatter"} inside handler "h" ends up at {"handlers", "h",
    // "formatter"}.
    try {
        throw;
    } catch (const ConfigError& e) {
        base.insert(base.end(), e.key_path().begin(), e.key_path().end());
    } catch (...) {}
    std::throw_with_nested(ConfigError(message, std::move(base)));
}

const Mapping& section(const Mapping& config, std::string_view key) {
    static const Mapping empty;
    const Value* v = config.find(Value(key));
    // A missing or null section gives a shared empty mapping, so the loops over it run zero times.
    if (v == nullptr || v->is_null()) return empty;
    const Mapping* m = mapping_of(*v);
    if (m == nullptr) throw ConfigError("'" + std::string(key) + "' must be a mapping, not " + v->repr(), {Value(key)});
    return *m;
}

const Mapping& entry_mapping(const Value& v, const std::string& what) {
    const Mapping* m = mapping_of(v);
    if (m == nullptr) throw ConfigError(what + " must be a mapping, not " + v.repr());
    return *m;
}

std::vector<std::string> id_list(const Mapping& m, std::string_view key) {
    std::vector<std::string> ids;
    const Value* v = m.find(Value(key));
    // A missing or null list gives no ids. Each item is turned into text with str(), so a number
    // id is matched by its text.
    if (v == nullptr || v->is_null()) return ids;
    if (!v->is_sequence())
        throw ConfigError("'" + std::string(key) + "' must be a list, not " + v->repr(), {Value(key)});
    for (const auto& item : v->items()) ids.push_back(item.str());
    return ids;
}

std::optional<int> level_of(const ConfigRegistry& registry, const Mapping& m) {
    const Value* v = m.find(Value("level"));
    if (v == nullptr) return std::nullopt;
    try {
        const Value resolved = registry.resolve(*v);
        if (resolved.is_null()) return std::nullopt;
        return check_level(resolved);
    } catch (const std::exception& e) {
        // Any failure, from resolve or check_level, is rethrown with the path {"level"} and the
        // message of the original error.
        throw ConfigError(e.what(), {Value("level")});
    }
}

template <class T>
const std::shared_ptr<T>& lookup(const std::map<std::string, std::shared_ptr<T>>& built, const std::string& id,
                                 std::string_view kind, KeyPath where) {
    const auto it = built.find(id);
    // For example, a missing third handler id gives "Unable to add handler 'x'" at {"handlers",
    // 2}.
    if (it == built.end()) throw ConfigError("Unable to " + std::string(kind) + " " + quote_text(id), std::move(where));
    return it->second;
}

// Passes each key not in skip, with its value resolved, on to a factory; a resolution error is
// reported at that key.
Mapping kwargs_of(const ConfigRegistry& registry, const Mapping& m, std::initializer_list<std::string_view> skip) {
    Mapping out;
    for (const auto& [key, value] : m) {
        const std::string k = key.str();
        if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
        try {
            out.set(key, registry.resolve(value));
        } catch (const ConfigError& e) {
            throw ConfigError(e.what(), {key});
        }
    }
    return out;
}

// The key that names the factory as written, "()" or "class"; nothing when neither is there.
std::optional<Value> factory_key(const Mapping& m) {
    // "()" is checked before "class", so when both are present "()" names the factory.
    for (const char* key : {"()", "class"}) {
        if (m.contains(Value(key))) return Value(key);
    }
    return std::nullopt;
}

std::string factory_name(const Mapping& m, std::string_view fallback) {
    const auto key = factory_key(m);
    return key ? std::string(strip_ext(m.find(*key)->str())) : std::string(fallback);
}

// The unknown factory `name`, at the key that names it.
ConfigError unknown_factory(const Mapping& m, const std::string& what) {
    const auto key = factory_key(m);
    // The path points at the key that names the factory, or is empty when neither key is present.
    return ConfigError(what, key ? KeyPath{*key} : KeyPath{});
}

struct Built {
    std::map<std::string, std::shared_ptr<Formatter>> formatters;
    std::map<std::string, std::shared_ptr<Filter>> filters;
    std::map<std::string, std::shared_ptr<Handler>> handlers;
    // Each handler is recorded here as soon as its factory returns, before the rest of its setup,
    // so close_handlers also reaches a handler whose setup failed later.
    std::vector<std::shared_ptr<Handler>> handler_order;

    ~Built() noexcept = default;
    void close_handlers() {
        for (const auto& h : handler_order) {
            // Exceptions from close are swallowed, so one failing handler neither skips the others
            // nor replaces the error being propagated.
            try {
                h->close();
            } catch (...) {}
        }
    }
};

void add_filters(Handler& h, const Built& built, const Mapping& m) {
    const auto ids = id_list(m, "filters");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The path is the list index: a bad second id is reported at {"filters", 1}.
        h.addFilter(
            lookup(built.filters, ids[i], "add filter", {Value("filters"), Value(static_cast<std::int64_t>(i))}));
    }
}

// The order of the three loops matters: handlers look up formatters and filters in built, which
// are filled only by the two loops before them.
void build_all(const ConfigRegistry& registry, const Mapping& config, Built& built) {
    for (const auto& [key, value] : section(config, "formatters")) {
        const std::string id = key.str();
        try {
            const Mapping& m = entry_mapping(value, "formatter " + quote_text(id));
            const std::string name = factory_name(m, "logging.Formatter");
            const FormatterFactory* f = registry.formatter_factory(name);
            if (f == nullptr) throw unknown_factory(m, "unknown formatter factory " + quote_text(name));
            // "()", "class" and "." are not passed to the factory as arguments.
            Kwargs kw(kwargs_of(registry, m, {"()", "class", "."}), name);
            built.formatters[id] = (*f)(kw);
        } catch (...) {
            rethrow_below({Value("formatters"), key}, "Unable to configure formatter " + quote_text(id));
        }
    }
    for (const auto& [key, value] : section(config, "filters")) {
        const std::string id = key.str();
        try {
            const Mapping& m = entry_mapping(value, "filter " + quote_text(id));
            const std::string name = factory_name(m, "logging.Filter");
            const FilterFactory* f = registry.filter_factory(name);
            if (f == nullptr) throw unknown_factory(m, "unknown filter factory " + quote_text(name));
            Kwargs kw(kwargs_of(registry, m, {"()", "class", "."}), name);
            built.filters[id] = (*f)(kw);
        } catch (...) {
            rethrow_below({Value("filters"), key}, "Unable to configure filter " + quote_text(id));
        }
    }
    for (const auto& [key, value] : section(config, "handlers")) {
        const std::string id = key.str();
        try {
            const Mapping& m = entry_mapping(value, "handler " + quote_text(id));
            // Unlike formatters and filters, handlers have no default factory.
            if (!m.contains(Value("()")) && !m.contains(Value("class"))) {
                throw ConfigError("a handler needs '()' or 'class'");
            }
            const std::string name = factory_name(m, "");
            const HandlerFactory* f = registry.handler_factory(name);
            if (f == nullptr) throw unknown_factory(m, "unknown handler class " + quote_text(name));
            // Keys that this function applies itself are kept out of the factory's arguments.
            Kwargs kw(kwargs_of(registry, m, {"()", "class", "level", "formatter", "filters", "."}), name);
            std::shared_ptr<Handler> h = (*f)(kw);
            built.handler_order.push_back(h);
            h->set_name(id);
            if (const auto lv = level_of(registry, m)) h->setLevel(*lv);
            if (const Value* fmt = m.find(Value("formatter")); fmt != nullptr && !fmt->is_null()) {
                h->setFormatter(lookup(built.formatters, fmt->str(), "set formatter", {Value("formatter")}));
            }
            add_filters(*h, built, m);
            // Only handlers whose whole setup succeeded are reachable by id from loggers.
            built.handlers[id] = std::move(h);
        } catch (...) {
            rethrow_below({Value("handlers"), key}, "Unable to configure handler " + quote_text(id));
        }
    }
}

struct LoggerPlan {
    Logger* logger;
    std::optional<int> level;
    bool propagate = true;
    std::vector<std::shared_ptr<Handler>> handlers;
    std::vector<std::shared_ptr<Filter>> filters;
};

// Handler and filter ids are looked up only among the ones this configuration built, never among
// existing ones. propagate defaults to true.
LoggerPlan plan_logger(const ConfigRegistry& registry, const Built& built, Logger& logger, const Mapping& m) {
    LoggerPlan p{&logger, level_of(registry, m), true, {}, {}};
    // A null propagate keeps the default; any other value counts by its truth.
    if (const Value* v = m.find(Value("propagate")); v != nullptr && !v->is_null()) p.propagate = v->truthy();
    const auto handlers = id_list(m, "handlers");
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        p.handlers.push_back(lookup(built.handlers, handlers[i], "add handler",
                                    {Value("handlers"), Value(static_cast<std::int64_t>(i))}));
    }
    const auto filters = id_list(m, "filters");
    for (std::size_t i = 0; i < filters.size(); ++i) {
        p.filters.push_back(
            lookup(built.filters, filters[i], "add filter", {Value("filters"), Value(static_cast<std::int64_t>(i))}));
    }
    return p;
}

// Every existing handler and filter is removed first, so a plan replaces them rather than adding
// to them. The level changes only when the plan has one, and the logger is always enabled again.
void apply_plan(const LoggerPlan& p) {
    Logger& l = *p.logger;
    for (const auto& h : l.handlers()) l.removeHandler(h);
    for (const auto& f : l.filters()) l.removeFilter(f);
    if (p.level) l.setLevel(*p.level);
    l.set_propagate(p.propagate);
    l.set_disabled(false);
    for (const auto& h : p.handlers) l.addHandler(h);
    for (const auto& f : p.filters) l.addFilter(f);
}

}  // namespace

void dictConfig(const Value& config_value) {
    const ConfigRegistry& registry = config_registry();
    const Mapping* config_ptr = mapping_of(config_value);
    if (config_ptr == nullptr) throw ConfigError("logging configuration must be a mapping, not " + config_value.repr());
    const Mapping& config = *config_ptr;
    const Value* version = config.find(Value("version"));
    if (version == nullptr) throw ConfigError("dictionary doesn't specify a version");
    // Only the integer 1 is accepted: the text "1" or the number 2 is refused with the path
    // {"version"}.
    if (!(version->is_int() && version->as_int() == 1)) {
        throw ConfigError("Unsupported version: " + version->repr(), {Value("version")});
    }
    // A present but false incremental value is allowed.
    if (const Value* inc = config.find(Value("incremental")); inc != nullptr && inc->truthy()) {
        throw ConfigError("incremental logging configuration is not supported", {Value("incremental")});
    }
    bool disable_existing = true;
    // Existing loggers are disabled unless the configuration asks otherwise.
    if (const Value* d = config.find(Value("disable_existing_loggers")); d != nullptr) disable_existing = d->truthy();

    // Build everything before touching the running set-up.
    Built built;
    std::vector<LoggerPlan> plans;
    try {
        build_all(registry, config, built);
        if (const Value* root = config.find(Value("root")); root != nullptr && !root->is_null()) {
            try {
                plans.push_back(plan_logger(registry, built, root_logger(), entry_mapping(*root, "root")));
            } catch (...) {
                rethrow_below({Value("root")}, "Unable to configure root logger");
            }
        }
        for (const auto& [key, value] : section(config, "loggers")) {
            const std::string name = key.str();
            try {
                plans.push_back(plan_logger(registry, built, get_logger(name), entry_mapping(value, "logger")));
            } catch (...) {
                rethrow_below({Value("loggers"), key}, "Unable to configure logger " + quote_text(name));
            }
        }
    } catch (...) {
        // The running set-up is still untouched here; only the new handlers are closed before the
        // error continues.
        built.close_handlers();
        throw;
    }

    // Close the old handlers and detach them everywhere: a closed file handler would otherwise
    // open its file again with its next record.
    shutdown();
    // Detaches the handlers from every named logger, then from the root logger below.
    for (const auto& name : logger_names()) {
        Logger& l = get_logger(name);
        for (const auto& h : l.handlers()) l.removeHandler(h);
    }
    for (const auto& h : root_logger().handlers()) root_logger().removeHandler(h);

    std::vector<std::string> configured;
    for (const auto& p : plans) {
        apply_plan(p);
        // The root is left out, so its name never serves as a parent prefix in the loop below.
        if (p.logger != &root_logger()) configured.push_back(p.logger->name());
    }
    // Loggers that existed before and are not named: descendants of a named logger are reset
    // so that they hand their records up; the others are switched off when asked.
    for (const auto& name : logger_names()) {
        // Loggers configured above keep the state their plans gave them.
        if (std::find(configured.begin(), configured.end(), name) != configured.end()) continue;
        const bool child = std::any_of(configured.begin(), configured.end(), [&](const std::string& c) {
            // "a.b" counts as a child of "a", but "ab" does not, because the character after the
            // prefix must be a dot.
            return name.size() > c.size() && name.starts_with(c) && name[c.size()] == '.';
        });
        Logger& l = get_logger(name);
        if (child) {
            // A child is reset to NOTSET, propagating and enabled, so that its records reach the
            // configured ancestor's handlers.
            l.setLevel(NOTSET);
            l.set_propagate(true);
            l.set_disabled(false);
        } else if (disable_existing) {
            // Other loggers are disabled only when disable_existing_loggers is true; otherwise
            // they are left as they were.
            l.set_disabled(true);
        }
    }
}

}  // namespace platform::logging
