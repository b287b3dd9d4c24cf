/*
 * Tests the in-place splice of a bzip2 log file using a fixed layout of four one-record streams
 * whose middle two are merged. One test rebuilds the file and journal that a kill at each step of
 * a splice would leave, then opens the file through the rotating handler and appends a record. The
 * other test splices directly.
 */
#include "Core/Logging/bz2_file_splice.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Logging/bz2_codec.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/temp_dir.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;

// A file of four single-record streams whose middle two are merged into one.
struct Layout {
    std::string head = bz2_compress("a\n");
    std::string range = bz2_compress("b\n") + bz2_compress("c\n");
    std::string after = bz2_compress("d\n");
    // The merged stream holds both middle records, so replacing the range by it changes the file's
    // length while keeping every record.
    std::string merged = merge_bz2_streams(range).data;
    std::string old_file() const { return head + range + after; }
    std::string new_tail() const { return merged + after; }
    // The journal puts the new tail at head.size(), the offset just after the first stream, which
    // is where splice_bz2_file puts it for this range.
    std::string journal() const { return bz2_splice_journal(head.size(), new_tail()); }
};

struct KillCase {
    const char* why;
    std::string file;
    std::string journal;
};

TEST(Bz2FileSplice, AProcessKilledAtAnyStepLosesNoRecordAndTheNextOpenGoesOn) {
    const Layout l;
    // The kill cases rely on this: after the splice the file is shorter than before, so a cut-back
    // or partly appended file differs from the old one.
    ASSERT_LT(l.merged.size(), l.range.size());
    // A journal missing its last 5 bytes, and an empty one, are incomplete, so the old file must
    // stay as it is. The other journals are complete and must be applied, however far the file was
    // changed.
    const std::vector<KillCase> cases = {
        {"while writing the journal", l.old_file(), l.journal().substr(0, l.journal().size() - 5)},
        {"with the journal written, the file untouched", l.old_file(), l.journal()},
        {"with the file cut back", l.head, l.journal()},
        {"while appending the new tail", l.head + l.new_tail().substr(0, 20), l.journal()},
        {"before removing the journal", l.head + l.new_tail(), l.journal()},
        {"with an empty journal", l.old_file(), ""},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from a fresh logging state and directory, so handlers and files from
        // the previous case play no part.
        pl::reset_logging();
        const ::test_support::TempDir dir;
        const fs::path log = dir.path() / "app.log";
        const fs::path bz2 = dir.path() / "app.log.bz2";
        dir.write("app.log.bz2", c.file);
        dir.write("app.log.bz2.journal", c.journal);
        // The next run opens the file and appends to it.
        auto h = std::make_shared<RotatingBz2FileHandler>(log);
        pl::Logger& logger = pl::get_logger("bz2.splice");
        logger.addHandler(h);
        logger.warning("e");
        logger.removeHandler(h);
        h.reset();
        // Opening must have either finished or discarded the splice; in both cases the four old
        // records and the new one are read in order.
        EXPECT_FALSE(fs::exists(splice_journal_path(bz2)));
        EXPECT_EQ(bz2_decompress_file(bz2), "a\nb\nc\nd\ne\n");
    }
    pl::reset_logging();
}

TEST(Bz2FileSplice, ReplacesTheRangeAndKeepsWhatFollows) {
    const Layout l;
    const ::test_support::TempDir dir;
    const fs::path file = dir.write("f.bz2", l.old_file());
    splice_bz2_file(file, l.head.size(), l.head.size() + l.range.size(), l.merged);
    EXPECT_EQ(read_file_bytes(file, 0, fs::file_size(file)), l.head + l.merged + l.after);
    EXPECT_FALSE(fs::exists(splice_journal_path(file)));
    // The journal is already gone, so there is nothing to complete and recovery reports false.
    EXPECT_FALSE(recover_bz2_splice(file));
}

}  // namespace
}  // namespace core::logging
