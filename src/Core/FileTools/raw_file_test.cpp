#include "Core/FileTools/raw_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>

#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

using test_support::TempDir;

// Reads at an offset give the bytes there, whatever was read before, and come short only at the
// end of the file; a read larger than one system call may return is put together whole.
TEST(RawFileTest, ReadAtAnyOffset) {
    const TempDir dir;
    std::string content(3 * 1024 * 1024 + 5, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
    RawFile file(dir.write("data", content));
    struct Case {
        std::uint64_t offset;
        std::size_t size;
        std::size_t expected;
    };
    for (const Case& c :
         {Case{0, 10, 10}, Case{content.size() - 3, 10, 3}, Case{content.size(), 10, 0},
          Case{content.size() + 100, 1, 0}, Case{1000, content.size(), content.size() - 1000}, Case{17, 0, 0}}) {
        std::string buffer(c.size, '?');
        const std::size_t got = file.read_at(c.offset, std::as_writable_bytes(std::span(buffer)));
        ASSERT_EQ(got, c.expected) << c.offset << " " << c.size;
        EXPECT_TRUE(buffer.substr(0, got) == content.substr(std::min<std::size_t>(c.offset, content.size()), got))
            << c.offset;
    }
    std::string head(4, '\0');
    ASSERT_EQ(file.readinto(std::as_writable_bytes(std::span(head))), std::optional<std::size_t>(4));
    EXPECT_EQ(head, content.substr(0, 4)) << "a read at an offset leaves sequential reading where it was";
}

}  // namespace
}  // namespace core::filetools
