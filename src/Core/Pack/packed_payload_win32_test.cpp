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

// Windows' C runtime has no UTF-8 character type for the archive library to write a name
// through: a name beyond Latin-1 either comes back whole or is refused up front, naming the file.
TEST(PackedPayloadWin32, ANameBeyondLatin1IsPackedWholeOrRefusedByName) {
    const test_support::TempDir dir;
    test::write_text(dir / "program", test::program_bytes());
    dir.write(fs::path("content") / filetools::utf8_to_path(BEYOND_LATIN1), "beyond Latin-1");
    try {
        write_packed_executable(dir / "program", dir / "content", "_velkor", dir / "packed");
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot add _velkor/" + BEYOND_LATIN1 + ": this system can pack only names"));
        EXPECT_FALSE(fs::exists(dir / "packed"));
        return;
    }
    PackedPayload payload(dir / "packed");
    fs::create_directories(dir / "out");
    payload.unpack_into(dir / "out");
    EXPECT_EQ(test::read_text(dir / "out/_velkor" / filetools::utf8_to_path(BEYOND_LATIN1)), "beyond Latin-1");
}

}  // namespace
}  // namespace core::pack
