/*
 * Builds the context error that operation_context throws, with the error being handled attached as
 * its nested cause.
 */
#include "Core/App/operation_context.hpp"

#include <string>

#include "Core/errors.hpp"

namespace core::app::detail {

void throw_in_context(std::string_view operation) {
    std::throw_with_nested(UserError("while " + std::string(operation)));
}

}  // namespace core::app::detail
