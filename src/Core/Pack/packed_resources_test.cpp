/*
 * Tests PackedResources through core::get_resource_path, using a packed program with one manifest
 * file ("good") and a copy with one payload bit flipped ("bad"). They cover lazy unpacking,
 * removal at the end, a repeated damaged-payload error, a user break, the plain layout and the
 * start-up cleanup. SetUp and TearDown reset the process-wide resource directory and the interrupt
 * flag, so that no test leaks state into the next.
 */
#include "Core/Pack/packed_resources.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Core/Pack/pack_test_support.hpp"
#include "Core/Pack/packed_payload.hpp"
#include "Core/interrupt.hpp"
#include "Core/resource_path.hpp"
#include "Platform/Dirs/executable_path.hpp"
#include "support/temp_dir.hpp"

namespace core::pack {
namespace {

namespace fs = std::filesystem;
using test::packed;
using test::program_bytes;
using test::read_text;
using test::tar_of;
using test::write_text;

class PackedResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::detail::reset_packed_resource_dir();
        fs::create_directories(dir_ / "tmp");
        write_text(dir_ / "good", packed(program_bytes(), tar_of({{"_velkor/manifest.json", "{}"}})));
        std::string bad = read_text(dir_ / "good");
        // Flips one bit just past the program bytes, where the packed layout puts the payload, so
        // only the digest check can catch it.
        bad[program_bytes().size() + 3] ^= 1;
        write_text(dir_ / "bad", bad);
    }
    void TearDown() override {
        core::detail::reset_packed_resource_dir();
        set_interrupt_requested(false);
    }
    bool temp_root_empty() const { return fs::is_empty(dir_ / "tmp"); }

    test_support::TempDir dir_;
};

TEST_F(PackedResourcesTest, UnpackedOnFirstUseAndRemovedAtTheEnd) {
    fs::path resources;
    {
        PackedResources packed_resources("prog-", dir_ / "good", dir_ / "tmp", true);
        EXPECT_TRUE(temp_root_empty()) << "nothing is read before the resources are asked for";
        resources = get_resource_path("bin");
        EXPECT_EQ(resources.parent_path(), dir_ / "tmp");
        EXPECT_EQ(read_text(resources / "_velkor/manifest.json"), "{}");
        EXPECT_EQ(get_resource_path("bin"), resources);
    }
    EXPECT_TRUE(temp_root_empty());
    EXPECT_EQ(core::packed_resource_dir(), std::nullopt);
}

TEST_F(PackedResourcesTest, DamagedPayloadIsAUserErrorEveryTimeAndLeavesNothing) {
    PackedResources packed_resources("prog-", dir_ / "bad", dir_ / "tmp", true);
    // Runs twice: the second call must fail from the remembered failure and still leave the
    // temporary root empty.
    for (int call = 0; call < 2; ++call) {
        try {
            get_resource_path("bin");
            FAIL() << "a damaged payload was used";
        } catch (const core::UserError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("does not match its digest"));
        }
        EXPECT_TRUE(temp_root_empty());
    }
}

TEST_F(PackedResourcesTest, UserBreakWhileUnpackingLeavesNothing) {
    PackedResources packed_resources("prog-", dir_ / "good", dir_ / "tmp", true);
    // With an interrupt pending, unpacking throws UserBreak, and the catch-all in unpacked_dir
    // must drop the half-made directory.
    set_interrupt_requested(true);
    EXPECT_THROW(get_resource_path("bin"), UserBreak);
    EXPECT_TRUE(temp_root_empty());
}

TEST_F(PackedResourcesTest, PlainProgramKeepsTheSourceTreeLayout) {
    const PackedResources packed_resources("prog-", dir_ / "good", dir_ / "tmp", false);
    // With packed false no loader is set, so the path comes from the running test binary's own
    // directory.
    EXPECT_EQ(get_resource_path("bin"), platform::dirs::running_executable_path()->parent_path() / "bin");
    EXPECT_TRUE(temp_root_empty());
}

TEST_F(PackedResourcesTest, StartRemovesWhatKilledRunsLeft) {
    fs::create_directories(dir_ / "tmp/prog-killed");
    // An unheld lock file marks prog-killed as stale, and the constructor alone must remove it.
    write_text(dir_ / "tmp/prog-killed" / std::string(PrivateTempDir::LOCK_FILE_NAME), "");
    const PackedResources packed_resources("prog-", dir_ / "good", dir_ / "tmp", false);
    EXPECT_TRUE(temp_root_empty());
}

}  // namespace
}  // namespace core::pack
