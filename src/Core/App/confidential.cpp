/*
 * Implements the confidential kinds and the masking walk. Each kind keeps its real value and gives
 * a mask from `hide`. `hide_confidential` first asks `may_hold_objects` whether a value can hold
 * any object at all, and only then runs a `DictProcessor` that swaps each confidential value for
 * its mask and rebuilds records from masked fields. The defaults of `ConfidentialConvertibleToStr`
 * call one another. `RecursionGuard` keeps a per-thread stack of the objects under way, so a
 * subclass that overrides none of them ends in std::logic_error rather than endless recursion.
 */
#include "Core/App/confidential.hpp"

#include <functional>
#include <stdexcept>

#include "Core/TextTools/str_format.hpp"
#include "Core/dict_processor.hpp"
#include "Platform/Os/path_text.hpp"

namespace core::app {

using platform::Mapping;
using platform::Value;

namespace {

constexpr const char* MASK = "********";

// Detects a `ConfidentialConvertibleToStr` subclass whose `hide`/`str` and
// `confidential_to_str` defaults would call each other forever.
class RecursionGuard {
public:
    // Throws when this object is already on the thread's stack, meaning a default re-entered
    // itself for it. The throw comes before the push, so nothing is left to pop, which matters
    // because no destructor runs for a failed constructor.
    explicit RecursionGuard(const void* object) : object_(object) {
        for (const void* o : active()) {
            if (o == object_)
                throw std::logic_error(
                    "ConfidentialConvertibleToStr subclass overrides neither "
                    "confidential_to_str nor hide and its text form");
        }
        active().push_back(object_);
    }
    ~RecursionGuard() { active().pop_back(); }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;

private:
    // Guards are scoped locals, so their pushes and pops nest and pop_back always removes the
    // entry of the guard being destroyed; thread_local keeps separate threads from seeing each
    // other's entries.
    static std::vector<const void*>& active() {
        thread_local std::vector<const void*> objects;
        return objects;
    }
    const void* object_;
};

}  // namespace

std::string format_template(std::string_view format, const std::vector<Value>& args, const Mapping& kwargs) {
    return texttools::format_fields(format, platform::List(args), kwargs);
}

bool is_confidential(const Value& value) { return value.object_as<Confidential>() != nullptr; }

// ---- ConfidentialStr ----

Value ConfidentialStr::hide() const { return Value(MASK); }
std::string ConfidentialStr::class_name() const { return "Core.App.confidential.ConfidentialStr"; }
std::string ConfidentialStr::repr() const { return "ConfidentialStr(" + platform::quote_text(text()) + ")"; }

// ---- ConfidentialPath ----

Value ConfidentialPath::hide() const { return Value(platform::Path(MASK)); }
std::string ConfidentialPath::class_name() const { return "Core.App.confidential.ConfidentialPath"; }
std::string ConfidentialPath::repr() const {
    return "ConfidentialPath(" + platform::quote_text(platform::os::path_to_utf8(path())) + ")";
}

// ---- ConfidentialConvertibleToStr ----

Value ConfidentialConvertibleToStr::hide() const {
    const RecursionGuard guard(this);
    return confidential_to_str(true);
}

std::string ConfidentialConvertibleToStr::str() const {
    const RecursionGuard guard(this);
    const Value v = confidential_to_str(false);
    // With the default `confidential_to_str(false)` the value is this very object, whose text form
    // would call `str` again, so that case is reported here.
    if (v.is_object() && v.as_object().get() == this)
        throw std::logic_error(
            "ConfidentialConvertibleToStr subclass overrides neither confidential_to_str "
            "nor hide and its text form");
    return v.str();
}

Value ConfidentialConvertibleToStr::confidential_to_str(bool hide_values) const {
    // When `hide` is not overridden either, `hide` calls this with true and this calls `hide`
    // again; the guard of that second `hide` throws.
    if (hide_values) return hide();
    return Value(shared_from_this());
}

// ---- ConfidentialFormat ----

ConfidentialFormat::ConfidentialFormat(std::string format, platform::Tuple args, Mapping kwargs)
    : format_(std::move(format)), args_(std::move(args)), kwargs_(std::move(kwargs)) {}

Value ConfidentialFormat::confidential_to_str(bool hide_values) const {
    if (!hide_values) return Value(format_template(format_, args_.items, kwargs_));
    // Masks the arguments first, then fills the same template: "{}:{}" with "host" and a secret
    // "pw" gives "host:********".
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
Value confidential_path(const platform::Path& path) { return Value(std::make_shared<ConfidentialPath>(path)); }
Value confidential_format(std::string format, platform::Tuple args, Mapping kwargs) {
    return Value(std::make_shared<ConfidentialFormat>(std::move(format), std::move(args), std::move(kwargs)));
}

// ---- masking ----

namespace {

class HideConfidential final : public DictProcessor {
public:
    Value process_scalar(const CfgPath&, const Value& v) override {
        // A confidential scalar becomes its mask. Another object that `safe_as_dict` turns into
        // fields has those fields masked as a mapping and is rebuilt as its own record type.
        // Anything else comes back unchanged.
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
        // An item whose value is confidential is replaced by its mask as a whole, so a
        // confidential container standing as an item is not rebuilt with masked items.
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
