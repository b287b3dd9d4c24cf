#pragma once
// The value meaning "this argument was not given", distinct from null.
#include <memory>
#include <string>

#include "Platform/Value/object.hpp"
#include "Platform/Value/value_fwd.hpp"

namespace core {

/// The one sentinel object; recognised by identity, tests false, shows as "Unspecified".
class Unspecified final : public platform::Object {
public:
    std::string class_name() const override { return "Core.Unspecified"; }
    std::string repr() const override { return "Unspecified"; }
    bool truthy() const override { return false; }

    /// The process's one instance.
    static const std::shared_ptr<const Unspecified>& instance();

private:
    Unspecified() = default;
};

/// The sentinel as a value.
const platform::Value& unspecified();
/// Whether `v` is the sentinel.
bool is_unspecified(const platform::Value& v);

}  // namespace core
