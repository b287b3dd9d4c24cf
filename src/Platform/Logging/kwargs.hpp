#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Value/value.hpp"

namespace platform::logging {

/// A configuration the facility cannot apply: an unknown factory, a missing identifier, a
/// wrong argument, a handler whose construction fails. The cause, if any, is nested.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    /// `key_path`: the keys (and list positions) from the top of the configuration, or of the
    /// part that throws, to the value at fault.
    ConfigError(const std::string& message, std::vector<Value> key_path)
        : std::runtime_error(message), key_path_(std::move(key_path)) {}

    /// Where the fault is: ("handlers", "h", "class"); within a factory's arguments just the
    /// argument's name. Empty when no one value is at fault.
    const std::vector<Value>& key_path() const { return key_path_; }

private:
    std::vector<Value> key_path_;
};

/// The named arguments a configuration passes to a factory, taken one by one by name; any
/// argument left over when the factory is done is an error, as is a value of the wrong kind.
class Kwargs {
public:
    explicit Kwargs(Mapping args, std::string what = "factory") : args_(std::move(args)), what_(std::move(what)) {}

    /// The argument, removed from those left; nothing when absent. A null value counts as absent.
    std::optional<Value> take(std::string_view name);
    std::optional<std::string> take_text(std::string_view name);
    std::optional<std::int64_t> take_int(std::string_view name);
    /// A whole number that fits an int and is at least `least`.
    std::optional<int> take_int_from(std::string_view name, int least);
    std::optional<bool> take_bool(std::string_view name);
    std::optional<std::filesystem::path> take_path(std::string_view name);
    /// A required text argument.
    std::string require_text(std::string_view name);
    /// A required path argument, which must not be empty.
    std::filesystem::path require_path(std::string_view name);
    /// Throws ConfigError naming the first argument nobody took.
    void finish() const;
    // Every ConfigError of these names its argument as its key path.
    const Mapping& remaining() const { return args_; }
    const std::string& what() const { return what_; }

private:
    [[noreturn]] void wrong(std::string_view name, const Value& v, std::string_view expected) const;
    Mapping args_;
    std::string what_;
};

/// The entries of a mapping value, or of an object that shows itself as a mapping
/// (configuration mappings); nullptr for anything else.
const Mapping* mapping_of(const Value& value);

}  // namespace platform::logging
