/*
 * Tests read_user_text_file on any platform: decoding and line-end normalisation, refusal of
 * absent paths and directories, the size limit, and decoding faults reaching the caller unchanged.
 * Files are written into a TempDir, and refusals are checked through `refusal`, outermost message
 * first.
 */
#include "Core/App/user_text_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/App/user_text_file_refusal.hpp"
#include "Core/errors.hpp"
#include "support/temp_dir.hpp"

namespace core::app {
namespace {

using namespace std::string_literals;

TEST(ReadUserTextFile, DecodesAndNormalisesLineEnds) {
    const ::test_support::TempDir dir;
    // The `s` suffix keeps the embedded NUL bytes, which a string built from a plain literal would
    // stop at. `\x61` stands for a letter because a hex escape takes every hex digit that follows,
    // so a letter there would merge with the escape before it.
    EXPECT_EQ(read_user_text_file(dir.write("u16.yaml", "\xFF\xFE\x61\0:\0 \0\x42\x01\r\0\n\0"s)), "a: \xC5\x82\n");
    // A named encoding applies without any mark, and the CR LF that follows still becomes LF.
    EXPECT_EQ(read_user_text_file(dir.write("named.txt", "\xB3\r\n"), "windows-1250"), "\xC5\x82\n");
    EXPECT_EQ(read_user_text_file(dir.write("empty.yaml", "")), "");
}

TEST(ReadUserTextFile, NothingOrSomethingElseWhereAFileIsExpected) {
    const ::test_support::TempDir dir;
    EXPECT_EQ(refusal(dir.path() / "absent.yaml"), (std::vector<std::string>{"missing file"}));
    std::filesystem::create_directory(dir.path() / "folder.yaml");
    EXPECT_EQ(refusal(dir.path() / "folder.yaml"),
              (std::vector<std::string>{"missing file", "not a regular file but a directory"}));
}

TEST(ReadUserTextFile, FilesBeyondTheLimitAreRefusedUnread) {
    const ::test_support::TempDir dir;
    // Eleven bytes against a limit of 10: one byte past the limit is refused, and the message
    // gives both numbers.
    EXPECT_EQ(refusal(dir.write("eleven.txt", "0123456789\n"), 10),
              (std::vector<std::string>{"file too large: 11 bytes, more than the 10 bytes a text file may have"}));
    // 100 MB without writing them: the size alone refuses the file.
    const std::filesystem::path huge = dir.write("huge.yaml", "");
    std::filesystem::resize_file(huge, 100'000'000);
    // 100'000'000 exceeds MAX_USER_TEXT_FILE_SIZE, 16 * 1024 * 1024 = 16777216, which is the
    // figure the message names.
    EXPECT_EQ(refusal(huge), (std::vector<std::string>{"file too large: 100000000 bytes, more than the 16777216 "
                                                       "bytes a text file may have"}));
}

TEST(ReadUserTextFile, DecodingFaultsReachTheUserAsTheirChain) {
    const ::test_support::TempDir dir;
    EXPECT_EQ(refusal(dir.write("bad.yaml", "\xEF\xBB\xBF\x61: \xC0")),
              (std::vector<std::string>{
                  "cannot decode byte 0xC0 at offset 6 (line 1, column 4) as utf-8: invalid start byte"}));
    // Mixed line ends are refused rather than guessed, and the message has no wrapper around it.
    EXPECT_EQ(refusal(dir.write("mixed.yaml", "a: 1\r\nb: 2\n")),
              (std::vector<std::string>{"Unambiguous newlines: Unix (LF) and Windows (CR-LF)"}));
}

}  // namespace
}  // namespace core::app
