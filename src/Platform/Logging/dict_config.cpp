#include "Platform/Logging/dict_config.hpp"

#include <algorithm>
#include <map>

#include "Platform/Logging/logger.hpp"
#include "Platform/Value/value.hpp"

namespace platform::logging {
namespace {

const Mapping& section(const Mapping& config, std::string_view key) {
    static const Mapping empty;
    const Value* v = config.find(Value(key));
    if (v == nullptr || v->is_null()) return empty;
    const Mapping* m = mapping_of(*v);
    if (m == nullptr) throw ConfigError("'" + std::string(key) + "' must be a mapping, not " + v->repr());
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
    if (v == nullptr || v->is_null()) return ids;
    if (!v->is_sequence()) throw ConfigError("'" + std::string(key) + "' must be a list, not " + v->repr());
    for (const auto& item : v->items()) ids.push_back(item.str());
    return ids;
}

std::optional<int> level_of(const ConfigRegistry& registry, const Mapping& m) {
    const Value* v = m.find(Value("level"));
    if (v == nullptr) return std::nullopt;
    const Value resolved = registry.resolve(*v);
    if (resolved.is_null()) return std::nullopt;
    try {
        return check_level(resolved);
    } catch (const std::invalid_argument& e) {
        throw ConfigError(e.what());
    }
}

template <class T>
const std::shared_ptr<T>& lookup(const std::map<std::string, std::shared_ptr<T>>& built, const std::string& id,
                                 std::string_view kind) {
    const auto it = built.find(id);
    if (it == built.end()) throw ConfigError("Unable to " + std::string(kind) + " " + quote_text(id));
    return it->second;
}

Mapping kwargs_of(const ConfigRegistry& registry, const Mapping& m, std::initializer_list<std::string_view> skip) {
    Mapping out;
    for (const auto& [key, value] : m) {
        const std::string k = key.str();
        if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
        out.set(key, registry.resolve(value));
    }
    return out;
}

std::string factory_name(const Mapping& m, std::string_view fallback) {
    for (const char* key : {"()", "class"}) {
        if (const Value* v = m.find(Value(key))) return std::string(strip_ext(v->str()));
    }
    return std::string(fallback);
}

struct Built {
    std::map<std::string, std::shared_ptr<Formatter>> formatters;
    std::map<std::string, std::shared_ptr<Filter>> filters;
    std::map<std::string, std::shared_ptr<Handler>> handlers;
    std::vector<std::shared_ptr<Handler>> handler_order;

    ~Built() noexcept = default;
    void close_handlers() {
        for (const auto& h : handler_order) {
            try {
                h->close();
            } catch (...) {}
        }
    }
};

void build_all(const ConfigRegistry& registry, const Mapping& config, Built& built) {
    for (const auto& [key, value] : section(config, "formatters")) {
        const std::string id = key.str();
        try {
            const Mapping& m = entry_mapping(value, "formatter " + quote_text(id));
            const std::string name = factory_name(m, "logging.Formatter");
            const FormatterFactory* f = registry.formatter_factory(name);
            if (f == nullptr) throw ConfigError("unknown formatter factory " + quote_text(name));
            Kwargs kw(kwargs_of(registry, m, {"()", "class", "."}), name);
            built.formatters[id] = (*f)(kw);
        } catch (...) {
            std::throw_with_nested(ConfigError("Unable to configure formatter " + quote_text(id)));
        }
    }
    for (const auto& [key, value] : section(config, "filters")) {
        const std::string id = key.str();
        try {
            const Mapping& m = entry_mapping(value, "filter " + quote_text(id));
            const std::string name = factory_name(m, "logging.Filter");
            const FilterFactory* f = registry.filter_factory(name);
            if (f == nullptr) throw ConfigError("unknown filter factory " + quote_text(name));
            Kwargs kw(kwargs_of(registry, m, {"()", "class", "."}), name);
            built.filters[id] = (*f)(kw);
        } catch (...) {
            std::throw_with_nested(ConfigError("Unable to configure filter " + quote_text(id)));
        }
    }
    for (const auto& [key, value] : section(config, "handlers")) {
        const std::string id = key.str();
        try {
            const Mapping& m = entry_mapping(value, "handler " + quote_text(id));
            if (!m.contains(Value("()")) && !m.contains(Value("class"))) {
                throw ConfigError("a handler needs '()' or 'class'");
            }
            const std::string name = factory_name(m, "");
            const HandlerFactory* f = registry.handler_factory(name);
            if (f == nullptr) throw ConfigError("unknown handler class " + quote_text(name));
            Kwargs kw(kwargs_of(registry, m, {"()", "class", "level", "formatter", "filters", "."}), name);
            std::shared_ptr<Handler> h = (*f)(kw);
            built.handler_order.push_back(h);
            h->set_name(id);
            if (const auto lv = level_of(registry, m)) h->setLevel(*lv);
            if (const Value* fmt = m.find(Value("formatter")); fmt != nullptr && !fmt->is_null()) {
                h->setFormatter(lookup(built.formatters, fmt->str(), "set formatter"));
            }
            for (const auto& fid : id_list(m, "filters")) h->addFilter(lookup(built.filters, fid, "add filter"));
            built.handlers[id] = std::move(h);
        } catch (...) {
            std::throw_with_nested(ConfigError("Unable to configure handler " + quote_text(id)));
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

LoggerPlan plan_logger(const ConfigRegistry& registry, const Built& built, Logger& logger, const Mapping& m) {
    LoggerPlan p{&logger, level_of(registry, m), true, {}, {}};
    if (const Value* v = m.find(Value("propagate")); v != nullptr && !v->is_null()) p.propagate = v->truthy();
    for (const auto& id : id_list(m, "handlers")) p.handlers.push_back(lookup(built.handlers, id, "add handler"));
    for (const auto& id : id_list(m, "filters")) p.filters.push_back(lookup(built.filters, id, "add filter"));
    return p;
}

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
    if (!(version->is_int() && version->as_int() == 1)) throw ConfigError("Unsupported version: " + version->repr());
    if (const Value* inc = config.find(Value("incremental")); inc != nullptr && inc->truthy()) {
        throw ConfigError("incremental logging configuration is not supported");
    }
    bool disable_existing = true;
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
                std::throw_with_nested(ConfigError("Unable to configure root logger"));
            }
        }
        for (const auto& [key, value] : section(config, "loggers")) {
            const std::string name = key.str();
            try {
                plans.push_back(plan_logger(registry, built, get_logger(name), entry_mapping(value, "logger")));
            } catch (...) {
                std::throw_with_nested(ConfigError("Unable to configure logger " + quote_text(name)));
            }
        }
    } catch (...) {
        built.close_handlers();
        throw;
    }

    // Close the old handlers and detach them everywhere: a closed file handler would otherwise
    // open its file again with its next record.
    shutdown();
    for (const auto& name : logger_names()) {
        Logger& l = get_logger(name);
        for (const auto& h : l.handlers()) l.removeHandler(h);
    }
    for (const auto& h : root_logger().handlers()) root_logger().removeHandler(h);

    std::vector<std::string> configured;
    for (const auto& p : plans) {
        apply_plan(p);
        if (p.logger != &root_logger()) configured.push_back(p.logger->name());
    }
    // Loggers that existed before and are not named: descendants of a named logger are reset
    // so that they hand their records up; the others are switched off when asked.
    for (const auto& name : logger_names()) {
        if (std::find(configured.begin(), configured.end(), name) != configured.end()) continue;
        const bool child = std::any_of(configured.begin(), configured.end(), [&](const std::string& c) {
            return name.size() > c.size() && name.starts_with(c) && name[c.size()] == '.';
        });
        Logger& l = get_logger(name);
        if (child) {
            l.setLevel(NOTSET);
            l.set_propagate(true);
            l.set_disabled(false);
        } else if (disable_existing) {
            l.set_disabled(true);
        }
    }
}

}  // namespace platform::logging
