#include "Platform/Logging/config_registry.hpp"

#include <gtest/gtest.h>

namespace platform::logging {
namespace {

TEST(ConfigRegistry, NamesWithOrWithoutExtAreOneAndReferencesResolveInsideContainers) {
    ConfigRegistry registry;
    // The factory returns an empty pointer, since only whether it is registered is checked.
    registry.add_filter_factory("ext://my.Filter", [](Kwargs&) { return std::shared_ptr<Filter>(); });
    EXPECT_NE(registry.filter_factory("my.Filter"), nullptr);
    EXPECT_NE(registry.filter_factory("ext://my.Filter"), nullptr);
    EXPECT_EQ(registry.handler_factory("my.Filter"), nullptr) << "each kind has its own names";
    EXPECT_NE(registry.handler_factory("logging.StreamHandler"), nullptr) << "the built-in names are there";

    registry.add_ext("my.answer", [] { return Value(42); });
    const Value resolved = registry.resolve(
        Value(List{Value("ext://my.answer"), Value("plain"), Value(Mapping{{Value("k"), Value("ext://my.answer")}})}));
    const Value expected(List{Value(42), Value("plain"), Value(Mapping{{Value("k"), Value(42)}})});
    EXPECT_EQ(resolved, expected);
    EXPECT_THROW(registry.resolve(Value("ext://my.unknown")), ConfigError);
}

}  // namespace
}  // namespace platform::logging
