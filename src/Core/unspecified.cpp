#include "Core/unspecified.hpp"
#include "Platform/Value/value.hpp"

namespace core {

const std::shared_ptr<const Unspecified>& Unspecified::instance() {
    static const std::shared_ptr<const Unspecified> one(new Unspecified());  // private constructor
    return one;
}

const platform::Value& unspecified() {
    // Braces: with parentheses this declaration reads as a function to some compilers.
    static const platform::Value value{std::shared_ptr<const platform::Object>(Unspecified::instance())};
    return value;
}

bool is_unspecified(const platform::Value& v) {
    return v.is_object() && v.as_object().get() == Unspecified::instance().get();
}

}  // namespace core
