/*
 * Fills "$NAME" placeholders in configuration text values from a mapping of substitutions.
 * `Substitutor` resolves one name: the table's entry if it is present and not null, otherwise a
 * usable fallback, otherwise it throws `SubstitutionKeyError`. `TextValueProcessor` runs
 * `platform::text::fill_placeholders` over each text scalar the predicate accepts, and asks its
 * `Substitutor` for every name it meets.
 */
#include "Core/Config/substitution.hpp"

#include "Core/Config/config_path.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Core/unspecified.hpp"
#include "Platform/Text/placeholders.hpp"

namespace core::config {

using platform::Value;

namespace {

const core::logging::CallableMsgLoggerAdapter& substitution_logger() {
    // The function-local static builds the logger once, on first use, and shares it across calls.
    static const core::logging::CallableMsgLoggerAdapter log = core::logging::getLogger("Core.Config.substitution");
    return log;
}

}  // namespace

SubstitutionKeyError::SubstitutionKeyError(std::string name)
    : std::out_of_range("no substitution for '" + name + "'"), name_(std::move(name)) {}

Substitutor::Substitutor(platform::Mapping table, std::function<std::string()> context, Value fallback)
    : table_(std::move(table)), context_(std::move(context)), fallback_(std::move(fallback)) {}

std::string Substitutor::context_text() const { return context_ ? context_() : std::string(); }

Value Substitutor::operator()(const std::string& name) {
    const Value* entry = table_.find(Value(name));
    const bool debug = substitution_logger().isEnabledFor(core::logging::DEBUG);
    const std::string placeholder = "${" + name + "}";
    // A null entry falls through to the fallback, just as a missing name does.
    if (entry != nullptr && !entry->is_null()) {
        if (debug) substitution_logger().debug("%s substituting %r with %r", context_text(), placeholder, *entry);
        substituted_ = true;
        return *entry;
    }
    // The default `Unspecified` fallback turns this branch off, so an absent name throws.
    if (!core::is_unspecified(fallback_) && !fallback_.is_null()) {
        if (debug)
            substitution_logger().debug("%s substituting %r with %r (fallback value)", context_text(), placeholder,
                                        fallback_);
        substituted_ = true;
        return fallback_;
    }
    if (debug) substitution_logger().debug("Failed to substitute %s%s", placeholder, context_text());
    throw SubstitutionKeyError(name);
}

// The context lambda captures `this`, which is why copying is deleted. It reads `context_path_`,
// which points at a path only while `process_scalar` is filling a value.
TextValueProcessor::TextValueProcessor(platform::Mapping substitutions, PathPredicate predicate)
    : substitutor_(std::move(substitutions),
                   [this] { return context_path_ == nullptr ? std::string() : "In " + format_path(*context_path_); }),
      predicate_(std::move(predicate)) {}

Value TextValueProcessor::process_scalar(const CfgPath& path, const Value& value) {
    if (!value.is_text() || !predicate_ || !predicate_(path, value)) return value;
    context_path_ = &path;
    // The flag is reset before each value, so the debug message below reports only substitutions
    // made in this text.
    substitutor_.set_substituted(false);
    const std::string& before = value.as_text();
    std::string after =
        platform::text::fill_placeholders(before, [&](const std::string& name) { return substitutor_(name).str(); });
    context_path_ = nullptr;
    if (substitutor_.substituted() && substitution_logger().isEnabledFor(core::logging::DEBUG))
        substitution_logger().debug("Substituting value of %s: %r -> %r", format_path(path), before, after);
    return Value(std::move(after));
}

}  // namespace core::config
