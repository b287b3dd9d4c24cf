/*
 * Rethrows the error to reach its ErrorContext base; null, and errors without that base, give
 * null.
 */
#include "Core/Inspect/error_context.hpp"

namespace core::inspect {

std::exception_ptr error_context(const std::exception_ptr& error) {
    if (!error) return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const ErrorContext& e) {
        return e.context();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace core::inspect
