/*
 * Parses user YAML and turns the reader's LoadError into a UserValueError, so that
 * operation_context delivers it as the cause beneath "while parsing YAML".
 */
#include "Core/App/user_yaml.hpp"

#include "Core/App/operation_context.hpp"
#include "Core/errors.hpp"

namespace core::app {

platform::yaml::Document parse_user_yaml(std::string_view text) {
    return operation_context("parsing YAML", [&] {
        try {
            return platform::yaml::load(text);
        } catch (const platform::yaml::LoadError& e) {
            throw UserValueError(e.what());
        }
    });
}

}  // namespace core::app
