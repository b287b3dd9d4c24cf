#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Core/FileTools/path_text.hpp"
#include "Core/Pack/pack_test_support.hpp"
#include "Core/Pack/packed_executable_writer.hpp"
#include "Core/Pack/packed_payload.hpp"
#include "support/temp_dir.hpp"

namespace core::pack {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string BEYOND_LATIN1 = "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87.txt";

// The archive library writes names through the C library's UTF-8 character type: a name beyond
// Latin-1 comes back whole.
TEST(PackedPayloadPosix, ANameBeyondLatin1IsPackedWhole) {
    const test_support::TempDir dir;
    test::write_text(dir / "program", test::program_bytes());
    dir.write(fs::path("content") / filetools::utf8_to_path(BEYOND_LATIN1), "beyond Latin-1");
    write_packed_executable(dir / "program", dir / "content", "_velkor", dir / "packed");
    PackedPayload payload(dir / "packed");
    fs::create_directories(dir / "out");
    payload.unpack_into(dir / "out");
    EXPECT_EQ(test::read_text(dir / "out/_velkor" / filetools::utf8_to_path(BEYOND_LATIN1)), "beyond Latin-1");
}

}  // namespace
}  // namespace core::pack
