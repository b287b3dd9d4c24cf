#include "Platform/Logging/config_registry.hpp"

#include <map>
#include <mutex>

#include "Platform/Logging/builtin_factories.hpp"

namespace platform::logging {
namespace {

constexpr std::string_view EXT = "ext://";

}  // namespace

std::string_view strip_ext(std::string_view name) {
    if (name.starts_with(EXT)) name.remove_prefix(EXT.size());
    return name;
}

struct ConfigRegistry::Impl {
    mutable std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, HandlerFactory, std::less<>> handlers;
    std::map<std::string, FormatterFactory, std::less<>> formatters;
    std::map<std::string, FilterFactory, std::less<>> filters;
    std::map<std::string, ExtResolver, std::less<>> ext;
};

// register_builtin_factories calls the add_ methods on this object, so impl_ must be created first
// in the initializer list.
ConfigRegistry::ConfigRegistry() : impl_(std::make_shared<Impl>()) { register_builtin_factories(*this); }

void ConfigRegistry::add_handler_factory(std::string_view name, HandlerFactory factory) {
    const std::lock_guard guard(impl_->mutex);
    // Registering a name again replaces the earlier factory.
    impl_->handlers[std::string(strip_ext(name))] = std::move(factory);
}
void ConfigRegistry::add_formatter_factory(std::string_view name, FormatterFactory factory) {
    const std::lock_guard guard(impl_->mutex);
    impl_->formatters[std::string(strip_ext(name))] = std::move(factory);
}
void ConfigRegistry::add_filter_factory(std::string_view name, FilterFactory factory) {
    const std::lock_guard guard(impl_->mutex);
    impl_->filters[std::string(strip_ext(name))] = std::move(factory);
}
void ConfigRegistry::add_ext(std::string_view name, ExtResolver resolver) {
    const std::lock_guard guard(impl_->mutex);
    impl_->ext[std::string(strip_ext(name))] = std::move(resolver);
}

namespace {
// Returns a pointer into the map, or nullptr when the name, after stripping, is not there.
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, std::mutex& mutex, std::string_view name) {
    const std::lock_guard guard(mutex);
    const auto it = map.find(strip_ext(name));
    return it == map.end() ? nullptr : &it->second;
}
}  // namespace

const HandlerFactory* ConfigRegistry::handler_factory(std::string_view name) const {
    return find_in(impl_->handlers, impl_->mutex, name);
}
const FormatterFactory* ConfigRegistry::formatter_factory(std::string_view name) const {
    return find_in(impl_->formatters, impl_->mutex, name);
}
const FilterFactory* ConfigRegistry::filter_factory(std::string_view name) const {
    return find_in(impl_->filters, impl_->mutex, name);
}

Value ConfigRegistry::resolve(const Value& value) const {
    if (value.is_text()) {
        const std::string& t = value.as_text();
        // Texts without the prefix, such as "plain", come back unchanged.
        if (!t.starts_with(EXT)) return value;
        const ExtResolver* r = find_in(impl_->ext, impl_->mutex, t);
        if (r == nullptr) throw ConfigError("Cannot resolve " + quote_text(t));
        // The resolver runs on each resolution, and its result is not resolved again.
        return (*r)();
    }
    if (value.is_list()) {
        List out;
        for (const auto& item : value.as_list()) out.push_back(resolve(item));
        return Value(std::move(out));
    }
    if (value.is_mapping()) {
        Mapping out;
        // Keys are kept as they are; only values are resolved.
        for (const auto& [k, v] : value.as_mapping()) out.set(k, resolve(v));
        return Value(std::move(out));
    }
    // Values that are not mappings themselves but for which mapping_of gives one come back as a
    // plain Mapping with resolved values.
    if (const Mapping* m = mapping_of(value)) {
        Mapping out;
        for (const auto& [k, v] : *m) out.set(k, resolve(v));
        return Value(std::move(out));
    }
    return value;
}

ConfigRegistry& config_registry() {
    // Created on first use and released from the unique_ptr, so it is never destroyed and stays
    // usable from other static destructors.
    static auto* r = std::make_unique<ConfigRegistry>().release();
    return *r;
}

}  // namespace platform::logging
