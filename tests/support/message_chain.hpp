#pragma once
// For tests: an error as its chain of messages, the way the programs report it.
#include <exception>
#include <string>
#include <vector>

namespace test_support {

/// The messages of `error` and of its nested causes, outermost first.
inline std::vector<std::string> message_chain(const std::exception& error) {
    std::vector<std::string> chain{error.what()};
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& cause) {
        const std::vector<std::string> rest = message_chain(cause);
        chain.insert(chain.end(), rest.begin(), rest.end());
    }
    return chain;
}

}  // namespace test_support
