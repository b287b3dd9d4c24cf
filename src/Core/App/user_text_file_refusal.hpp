#pragma once
// For tests: what reading a user's text file refuses, as the user is told it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Core/App/user_text_file.hpp"
#include "Core/errors.hpp"
#include "support/message_chain.hpp"

namespace core::app {

/// The messages of the user error that reading `path` throws, outermost first; fails the test
/// when the file is read or something else is thrown.
inline std::vector<std::string> refusal(const std::filesystem::path& path,
                                        std::uint64_t max_size = MAX_USER_TEXT_FILE_SIZE) {
    try {
        read_user_text_file(path, std::nullopt, max_size);
    } catch (const UserError& e) {
        return test_support::message_chain(e);
    }
    ADD_FAILURE() << "read " << path;
    return {};
}

}  // namespace core::app
