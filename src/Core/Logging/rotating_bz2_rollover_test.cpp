// What a rollover of the bzip2 handler does besides moving files: merging the single-record
// streams without holding up other threads, and coping with a plain file that stays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Core/FileTools/with_suffix.hpp"
#include "Core/Logging/bz2_codec.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Core/Logging/undeletable_file.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/read_file.hpp"
#include "support/required_tool.hpp"
#include "support/temp_dir.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;

using filetools::with_suffix;

using test_support::read_file;

/// Records first to end-1 as the handler writes them: "0007 xxx...", 100 bytes each with the line break.
std::string records(int first, int end) {
    std::string text;
    for (int n = first; n < end; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d ", n);
        text += number + std::string(94, 'x') + "\n";
    }
    return text;
}

void log_records(pl::Logger& l, int first, int end) {
    for (int n = first; n < end; ++n) l.info("%04d %s", n, std::string(94, 'x'));
}

class RolloverTest : public ::testing::Test {
protected:
    void SetUp() override { pl::reset_logging(); }
    void TearDown() override { pl::reset_logging(); }
    pl::Logger& logger(const std::shared_ptr<pl::Handler>& h) {
        pl::Logger& l = pl::get_logger("bz2.rollover");
        l.addHandler(h);
        l.setLevel(pl::DEBUG);
        return l;
    }
    ::test_support::TempDir dir;
    fs::path file = dir.path() / "app.log";
};

/// Holds up the first merge until the test lets it go on.
class HeldUpMergeHandler : public RotatingBz2FileHandler {
public:
    using RotatingBz2FileHandler::RotatingBz2FileHandler;
    std::promise<void> merge_started;
    std::promise<void> go_on;
    bool went_on_in_time = false;

protected:
    MergedStreams merge_streams(std::string_view compressed) override {
        if (!held_up_) {
            held_up_ = true;
            merge_started.set_value();
            // Bounded, so that a merge holding the lock fails the test instead of hanging it.
            went_on_in_time = go_on.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        }
        return RotatingBz2FileHandler::merge_streams(compressed);
    }

private:
    bool held_up_ = false;
};

TEST_F(RolloverTest, MergeHoldsUpNoOtherThreadAndEndsWhereItsFileMovedMeanwhile) {
    auto h = std::make_shared<HeldUpMergeHandler>(file, "a", 1000, 3);
    auto& l = logger(h);
    // Ten records of 100 bytes: the tenth rolls the first nine over, and its thread merges them.
    std::thread first([&l] { log_records(l, 0, 10); });
    struct Join {
        std::thread& thread;
        HeldUpMergeHandler& handler;
        ~Join() {
            try {
                handler.go_on.set_value();
            } catch (const std::future_error&) {
                // already let go
            }
            if (thread.joinable()) thread.join();
        }
    } join{first, *h};
    ASSERT_EQ(h->merge_started.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // While that merge runs, this thread logs and rolls over again, which moves the file being
    // merged from F.bz2.1.bz2 to F.bz2.2.bz2 and queues the new F.bz2.1.bz2 for merging.
    log_records(l, 10, 20);
    h->go_on.set_value();
    first.join();
    EXPECT_TRUE(h->went_on_in_time) << "the other thread's records waited for the merge";
    h->close();
    for (const auto& [kept, text] : {std::pair{".bz2.2.bz2", records(0, 9)}, std::pair{".bz2.1.bz2", records(9, 18)},
                                     std::pair{".bz2", records(18, 20)}}) {
        EXPECT_EQ(bz2_decompress_file(with_suffix(file, kept)), text) << kept;
        EXPECT_EQ(fs::file_size(with_suffix(file, kept)), bz2_compress(text).size()) << kept << " is not one stream";
    }
    EXPECT_FALSE(fs::exists(with_suffix(file, ".bz2.merging")));
}

struct KeptCase {
    const char* why;
    std::int64_t max_bytes;
    int backup_count;
    std::vector<const char*> kept;  // newest last
};

TEST_F(RolloverTest, KeptFilesAreAboutAsSmallAsOneStreamOfTheirText) {
    const std::vector<KeptCase> cases = {
        {"defaults: never rotated, two runs appending", 0, 0, {".bz2"}},
        {"rotated without history: the file keeps growing", 40'000, 0, {".bz2"}},
        {"rotated with history", 40'000, 2, {".bz2.2.bz2", ".bz2.1.bz2", ".bz2"}},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.why);
        const ::test_support::TempDir run_dir;
        const fs::path f = run_dir.path() / "app.log";
        for (int run = 0; run < 2; ++run) {
            auto h = std::make_shared<RotatingBz2FileHandler>(f, "a", c.max_bytes, c.backup_count);
            auto& l = logger(h);
            log_records(l, run * 1000, run * 1000 + 1000);
            h->close();
            l.removeHandler(h);
        }
        std::string kept_text;
        for (const char* kept : c.kept) {
            const std::string text = bz2_decompress_file(with_suffix(f, kept));
            kept_text += text;
            const auto one_stream = static_cast<double>(bz2_compress(text).size());
            EXPECT_LE(static_cast<double>(fs::file_size(with_suffix(f, kept))), 1.1 * one_stream) << kept;
        }
        const std::string all = records(0, 2000);
        EXPECT_TRUE(all.ends_with(kept_text));
        if (c.backup_count == 0) {
            EXPECT_EQ(kept_text, all);
        }
    }
}

TEST_F(RolloverTest, UndeletablePlainFileIsReportedOnceAndKeepsEveryRecord) {
    auto h = std::make_shared<RotatingBz2FileHandler>(file, "a", 1000, 5);
    auto& l = logger(h);
    log_records(l, 0, 5);
    const test_support::UndeletableFile held(file);
    KELO_REQUIRE(held.failure());
    ::testing::internal::CaptureStderr();
    log_records(l, 5, 35);
    const std::string err = ::testing::internal::GetCapturedStderr();
    h->close();
    // Three rollovers, each failing to delete the plain file: one report.
    const std::string reason = "cannot delete the plain log file";
    ASSERT_NE(err.find(reason), std::string::npos) << err;
    EXPECT_EQ(err.find(reason, err.find(reason) + 1), std::string::npos) << err;
    // The plain file goes on with every record; the compressed files still rotate every nine.
    EXPECT_EQ(read_file(file), records(0, 35));
    EXPECT_EQ(bz2_decompress_file(with_suffix(file, ".bz2.3.bz2")), records(0, 9));
    EXPECT_EQ(bz2_decompress_file(with_suffix(file, ".bz2.2.bz2")), records(9, 18));
    EXPECT_EQ(bz2_decompress_file(with_suffix(file, ".bz2.1.bz2")), records(18, 27));
    EXPECT_EQ(bz2_decompress_file(with_suffix(file, ".bz2")), records(27, 35));
    EXPECT_FALSE(fs::exists(with_suffix(file, ".bz2.4.bz2")));
}

}  // namespace
}  // namespace core::logging
