#include "Platform/Os/file_error.hpp"

#include <gtest/gtest.h>

namespace platform::os::detail {
namespace {

// A message that names the file itself takes what failed and why from the error, not its paths.
TEST(FileErrorText, WhatAndReasonWithoutThePaths) {
    const std::error_code denied = std::make_error_code(std::errc::permission_denied);
    EXPECT_EQ(file_error_text(std::filesystem::filesystem_error("cannot open file", "/a/b", denied)),
              "cannot open file: " + denied.message());
    EXPECT_EQ(file_error_text(std::filesystem::filesystem_error("cannot move", "/a/b", "/c/d", denied)),
              "cannot move: " + denied.message());
}

}  // namespace
}  // namespace platform::os::detail
