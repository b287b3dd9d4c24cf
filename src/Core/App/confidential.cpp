#include "Core/App/confidential.hpp"

#include <fmt/format.h>

#include <functional>
#include <stdexcept>

#include "Core/dict_processor.hpp"

namespace core::app {

using platform::Mapping;
using platform::Value;

namespace {

constexpr const char* MASK = "********";

// Detects a `ConfidentialConvertibleToStr` subclass whose `hide`/`str` and
// `confidential_to_str` defaults would call each other forever.
class RecursionGuard {
public:
    explicit RecursionGuard(const void* object) : object_(object) {
        for (const void* o : active()) {
            if (o == object_) throw std::logic_error("ConfidentialConvertibleToStr subclass overrides neither "
                                                     "confidential_to_str nor hide and its text form");
        }
        active().push_back(object_);
    }
    ~RecursionGuard() { active().pop_back(); }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;

private:
    static std::vector<const void*>& active() {
        thread_local std::vector<const void*> objects;
        return objects;
    }
    const void* object_;
};

std::string format_field(const Value& v, std::string_view conversion, std::string_view spec) {
    if (conversion == "r") return spec.empty() ? v.repr() : format_field(Value(v.repr()), "", spec);
    if (conversion == "s") return spec.empty() ? v.str() : format_field(Value(v.str()), "", spec);
    if (!conversion.empty()) throw std::invalid_argument("Unknown conversion specifier " + std::string(conversion));
    if (spec.empty()) return v.str();
    const std::string pattern = "{:" + std::string(spec) + "}";
    try {
        switch (v.kind()) {
            case Value::Kind::Int: return fmt::format(fmt::runtime(pattern), v.as_int());
            case Value::Kind::Float: return fmt::format(fmt::runtime(pattern), v.as_float());
            case Value::Kind::Decimal: return fmt::format(fmt::runtime(pattern), v.as_decimal().to_double());
            default: return fmt::format(fmt::runtime(pattern), v.str());
        }
    } catch (const fmt::format_error& e) {
        throw std::invalid_argument("Invalid format specifier '" + std::string(spec) + "' for " + v.type_name() +
                                    ": " + e.what());
    }
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string format_template(std::string_view format, const std::vector<Value>& args, const Mapping& kwargs) {
    std::string out;
    std::size_t next_auto = 0;
    bool used_auto = false;
    bool used_manual = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw std::invalid_argument("Single '}' encountered in format string");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) throw std::invalid_argument("Single '{' encountered in format string");
        const std::string_view field = format.substr(i + 1, close - i - 1);
        if (field.find('{') != std::string_view::npos)
            throw std::invalid_argument("Nested replacement fields are not supported in format strings");
        std::string_view name = field;
        std::string_view spec;
        std::string_view conversion;
        if (const auto colon = name.find(':'); colon != std::string_view::npos) {
            spec = name.substr(colon + 1);
            name = name.substr(0, colon);
        }
        if (const auto bang = name.find('!'); bang != std::string_view::npos) {
            conversion = name.substr(bang + 1);
            name = name.substr(0, bang);
        }
        const Value* arg = nullptr;
        std::size_t index = 0;
        if (name.empty()) {
            if (used_manual)
                throw std::invalid_argument("cannot switch from manual field specification to automatic field numbering");
            used_auto = true;
            index = next_auto++;
        } else if (all_digits(name)) {
            if (used_auto)
                throw std::invalid_argument("cannot switch from automatic field numbering to manual field specification");
            used_manual = true;
            index = std::stoul(std::string(name));
        } else {
            arg = kwargs.find(Value(name));
            if (arg == nullptr) throw std::out_of_range("Missing named format argument '" + std::string(name) + "'");
        }
        if (arg == nullptr) {
            if (index >= args.size())
                throw std::out_of_range("Replacement index " + std::to_string(index) +
                                        " out of range for positional args tuple");
            arg = &args[index];
        }
        out += format_field(*arg, conversion, spec);
        i = close + 1;
    }
    return out;
}

bool is_confidential(const Value& value) { return value.object_as<Confidential>() != nullptr; }

// ---- ConfidentialStr ----

Value ConfidentialStr::hide() const { return Value(MASK); }
std::string ConfidentialStr::class_name() const { return "Core.App.confidential.ConfidentialStr"; }
std::string ConfidentialStr::repr() const { return "ConfidentialStr(" + platform::quote_text(text_) + ")"; }
bool ConfidentialStr::equals(const platform::Object& other) const {
    const auto* o = dynamic_cast<const ConfidentialStr*>(&other);
    return o != nullptr && o->text_ == text_;
}
std::size_t ConfidentialStr::hash() const { return std::hash<std::string>()(text_); }

// ---- ConfidentialPath ----

Value ConfidentialPath::hide() const { return Value(platform::Path(MASK)); }
std::string ConfidentialPath::class_name() const { return "Core.App.confidential.ConfidentialPath"; }
std::string ConfidentialPath::repr() const { return "ConfidentialPath(" + platform::quote_text(path_.string()) + ")"; }
bool ConfidentialPath::equals(const platform::Object& other) const {
    const auto* o = dynamic_cast<const ConfidentialPath*>(&other);
    return o != nullptr && o->path_ == path_;
}
std::size_t ConfidentialPath::hash() const { return std::filesystem::hash_value(path_); }

// ---- ConfidentialConvertibleToStr ----

Value ConfidentialConvertibleToStr::hide() const {
    const RecursionGuard guard(this);
    return confidential_to_str(true);
}

std::string ConfidentialConvertibleToStr::str() const {
    const RecursionGuard guard(this);
    const Value v = confidential_to_str(false);
    if (v.is_object() && v.as_object().get() == this)
        throw std::logic_error("ConfidentialConvertibleToStr subclass overrides neither confidential_to_str "
                               "nor hide and its text form");
    return v.str();
}

Value ConfidentialConvertibleToStr::confidential_to_str(bool hide_values) const {
    if (hide_values) return hide();
    return Value(shared_from_this());
}

// ---- ConfidentialFormat ----

ConfidentialFormat::ConfidentialFormat(std::string format, platform::Tuple args, Mapping kwargs)
    : format_(std::move(format)), args_(std::move(args)), kwargs_(std::move(kwargs)) {}

Value ConfidentialFormat::confidential_to_str(bool hide_values) const {
    if (!hide_values) return Value(format_template(format_, args_.items, kwargs_));
    const Value args = hide_confidential(Value(args_));
    const Value kwargs = hide_confidential(Value(kwargs_));
    return Value(format_template(format_, args.items(), kwargs.as_mapping()));
}

std::string ConfidentialFormat::class_name() const { return "Core.App.confidential.ConfidentialFormat"; }

std::string ConfidentialFormat::repr() const {
    return "ConfidentialFormat(" + platform::quote_text(format_) + ", " + Value(args_).repr() + ", " +
           Value(kwargs_).repr() + ")";
}

Value confidential_str(std::string text) { return Value(std::make_shared<ConfidentialStr>(std::move(text))); }
Value confidential_path(platform::Path path) { return Value(std::make_shared<ConfidentialPath>(std::move(path))); }
Value confidential_format(std::string format, platform::Tuple args, Mapping kwargs) {
    return Value(std::make_shared<ConfidentialFormat>(std::move(format), std::move(args), std::move(kwargs)));
}

// ---- masking ----

namespace {

class HideConfidential final : public DictProcessor {
public:
    Value process_scalar(const CfgPath&, const Value& v) override {
        if (const auto* c = v.object_as<Confidential>()) return c->hide();
        if (v.is_object()) {
            if (auto fields = safe_as_dict(v)) {
                const Value masked = hide_confidential(Value(std::move(*fields)));
                return Value(v.as_object()->rebuild_record(masked.as_mapping()));
            }
        }
        return v;
    }

    std::optional<Item> process_item(const CfgPath&, const Value& key, Value v) override {
        if (const auto* c = v.object_as<Confidential>()) return Item{key, c->hide()};
        return Item{key, std::move(v)};
    }
};

// Whether any object (a confidential kind, a record, a mapping-like container) may stand in the
// value. Plain values have value semantics, so one without objects can be returned as it is,
// which spares rebuilding large structures that are echoed or logged.
bool may_hold_objects(const Value& v, std::size_t depth) {
    if (depth > MAX_WALK_DEPTH) return true;  // let the walk report it
    switch (v.kind()) {
        case Value::Kind::Object: return true;
        case Value::Kind::List:
        case Value::Kind::Tuple:
            for (const auto& item : v.items())
                if (may_hold_objects(item, depth + 1)) return true;
            return false;
        case Value::Kind::Mapping:
            for (const auto& [k, item] : v.as_mapping())
                if (may_hold_objects(k, depth + 1) || may_hold_objects(item, depth + 1)) return true;
            return false;
        default: return false;
    }
}

}  // namespace

Value hide_confidential(const Value& value) {
    if (!may_hold_objects(value, 0)) return value;
    HideConfidential processor;
    return process_dict(processor, value);
}

}  // namespace core::app
