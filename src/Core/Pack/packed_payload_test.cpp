/*
 * Exercises the packer and PackedPayload together. A fixture writes a content tree whose files all
 * share one sub-second modification time, and pack() turns it into an executable. The tests then
 * check a full round trip, the writer's refusals, truncated or altered files, hand-built hostile
 * tars that carry a correct footer, and user breaks. damage_of runs both the check and the
 * unpacking, and returns the DamagedPackageError message that each case then matches.
 */
#include "Core/Pack/packed_payload.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/FileTools/file_times.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Pack/pack_test_support.hpp"
#include "Core/Pack/packed_executable_writer.hpp"
#include "Core/interrupt.hpp"
#include "Platform/Text/byte_view.hpp"
#include "support/temp_dir.hpp"

namespace core::pack {
namespace {

namespace fs = std::filesystem;
using test::packed;
using test::program_bytes;
using test::read_text;
using test::tar_of;
using test::write_text;
using test_support::TempDir;
using ::testing::HasSubstr;

// Every entry below `dir` as UTF-8 text with "/" separators, directories ending in "/".
std::vector<std::string> tree(const fs::path& dir) {
    // Sorting makes the result independent of the directory iterator's order; a trailing "/" marks
    // directories.
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const auto text = e.path().lexically_relative(dir).generic_u8string();
        names.push_back(std::string(text.begin(), text.end()) + (e.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A message that names the file and says it is damaged.
std::string damage_of(const fs::path& file) {
    // Only DamagedPackageError is caught, so any other exception fails the test. Returning "(not
    // damaged)" makes a HasSubstr mismatch show what happened.
    try {
        PackedPayload payload(file);
        payload.unpack_into(file.parent_path() / "out");
    } catch (const DamagedPackageError& e) {
        EXPECT_THAT(e.what(), HasSubstr(filetools::native_text(file) + " is damaged: "));
        return e.what();
    }
    return "(not damaged)";
}

class PackedPayloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_text(dir_ / "program", program_bytes());
        // The sub-second part, 901234, lets the nanosecond comparison below notice a time that was
        // cut to whole seconds.
        const platform::DateTime when{2003, 4, 5, 6, 7, 8, 901234, 0};
        const auto put = [&](const std::string& name, const std::string& data) {
            const fs::path file = dir_.write(fs::path("content") / filetools::utf8_to_path(name), data);
            filetools::set_file_utc_mtime(file, when);
        };
        put("kelomanager", "#!/bin/sh\necho manager\n");
        put("manifest.json", "{}");
        // 3 << 20 is 3 MiB, three times the 1 MiB chunk, so both the writer and PayloadStream go
        // through several reads.
        put(".kelomanager/_velkor/Ostrel.tar.xz", std::string(3 << 20, 'x'));
        // A zero-length member has header blocks but no data blocks.
        put("empty", "");
        put("gar\xc3\xa7on \xc3\xa9t\xc3\xa9.txt", "non-ASCII name");
        // Only kelomanager gains owner_exec, so only it packs as 0755.
        fs::permissions(dir_ / "content/kelomanager", fs::perms::owner_exec, fs::perm_options::add);
        fs::create_directories(dir_ / "out");
    }

    fs::path pack() {
        const fs::path exe = dir_ / "packed";
        const auto result = write_packed_executable(dir_ / "program", dir_ / "content", "_velkor", exe);
        // Five files were put, so five members.
        EXPECT_EQ(result.files, 5u);
        return exe;
    }

    TempDir dir_;
};

TEST_F(PackedPayloadTest, RoundTripKeepsNamesDataTimesAndTheExecutableBit) {
    const fs::path exe = pack();
    const std::string bytes = read_text(exe);
    const std::string program = program_bytes();
    // The output is longer than the program plus the footer because the payload lies between them.
    ASSERT_GT(bytes.size(), program.size() + FOOTER_SIZE);
    EXPECT_TRUE(marked_packed(platform::byte_view(bytes), program.size() - 22))
        << "the copy is marked, the rest of the program unchanged";
    // Everything after the marker must still equal the program's own tail.
    EXPECT_EQ(bytes.substr(program.size() - 21, 21), program.substr(program.size() - 21));

    PackedPayload payload(exe);
    // The payload begins exactly where the copied program ends.
    EXPECT_EQ(payload.footer().offset, program.size());
    payload.unpack_into(dir_ / "out");
    // The directories are created from member names by the unpacker; "_velkor/.kelomanager/" sorts
    // before "_velkor/empty" because '.' comes before 'e'.
    EXPECT_THAT(tree(dir_ / "out"),
                ::testing::ElementsAre("_velkor/", "_velkor/.kelomanager/", "_velkor/.kelomanager/_velkor/",
                                       "_velkor/.kelomanager/_velkor/Ostrel.tar.xz", "_velkor/empty",
                                       "_velkor/gar\xc3\xa7on \xc3\xa9t\xc3\xa9.txt", "_velkor/kelomanager",
                                       "_velkor/manifest.json"));
    for (const char* name : {"kelomanager", "manifest.json", ".kelomanager/_velkor/Ostrel.tar.xz", "empty"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_text(dir_ / "out/_velkor" / name), read_text(dir_ / "content" / name));
        // Equal nanosecond times show that the full pax headers kept the sub-second part.
        EXPECT_EQ(filetools::get_file_mtime_ns(dir_ / "out/_velkor" / name),
                  filetools::get_file_mtime_ns(dir_ / "content" / name));
    }
    // Only owner_exec is compared, since the umask may change the group and other bits.
    const auto exec = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::owner_exec; };
    EXPECT_EQ(exec(dir_ / "out/_velkor/kelomanager"), exec(dir_ / "content/kelomanager"));
}

TEST_F(PackedPayloadTest, ReadOnlyFilesStayReadOnly) {
    // The writer then clears all write bits, because 0644 & ~0222 gives 0444.
    fs::permissions(dir_ / "content/manifest.json", fs::perms::owner_write | fs::perms::group_write,
                    fs::perm_options::remove);
    PackedPayload payload(pack());
    payload.unpack_into(dir_ / "out");
    EXPECT_EQ(fs::status(dir_ / "out/_velkor/manifest.json").permissions() & fs::perms::owner_write, fs::perms::none);
    // Windows removes no read-only file, so the directory's removal would stop at them.
    fs::permissions(dir_ / "out/_velkor/manifest.json", fs::perms::owner_write, fs::perm_options::add);
    // The source is made writable again so the temporary directory can be removed.
    fs::permissions(dir_ / "content/manifest.json", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(PackedPayloadTest, WriterTakesOnlyAProgramMadeForPackingThatIsNotPackedYet) {
    const fs::path exe = pack();
    write_text(dir_ / "plain", "a program without the marker");
    // The marker is taken from the program's own bytes, so "twice" carries two real markers.
    const std::string marker = program_bytes().substr(program_bytes().find("code before the marker") + 22, 24);
    write_text(dir_ / "twice", "a" + marker + "b" + marker + "c");
    struct Case {
        fs::path program;
        const char* message;
    } cases[] = {
        {dir_ / "plain", "is not a program made for packing"},
        {dir_ / "twice", "carries its packing marker more than once"},
        {exe, "is a packed executable already"},
    };
    for (const auto& c : cases) {
        try {
            write_packed_executable(c.program, dir_ / "content", "_velkor", dir_ / "again");
            ADD_FAILURE() << "packed " << c.program;
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // Every refusal comes before the temporary file is created or renamed, so no output
        // appears.
        EXPECT_FALSE(fs::exists(dir_ / "again"));
    }
}

// Every way a file can be cut off or changed is found before a single member is trusted.
TEST_F(PackedPayloadTest, TruncatedOrAlteredFilesAreDamaged) {
    const std::string good = read_text(pack());
    const std::size_t program = program_bytes().size();
    const std::size_t end = good.size();
    // XOR with 0x20 changes exactly one byte of an otherwise good file.
    const auto flipped = [&](std::size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x20);
        return s;
    };
    struct Case {
        const char* why;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty file", "", "carries no payload"},
        {"cut inside the program", good.substr(0, program / 2), "carries no payload"},
        {"cut right after the program", good.substr(0, program), "carries no payload"},
        {"cut inside the payload", good.substr(0, program + 1000), "carries no payload"},
        {"cut inside the footer", good.substr(0, end - 5), "carries no payload"},
        {"last byte missing", good.substr(0, end - 1), "carries no payload"},
        {"bytes appended", good + "more", "carries no payload"},
        {"footer appended twice", good + good.substr(end - FOOTER_SIZE), "does not fit the file"},
        {"a byte of the payload changed", flipped(program + 5000), "does not match its digest"},
        {"a byte of the digest changed", flipped(end - 16), "does not match its digest"},
        {"the offset changed", flipped(end - 32), "does not fit the file"},
        {"the size changed", flipped(end - 24), "does not fit the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        write_text(dir_ / "damaged", c.bytes);
        EXPECT_THAT(damage_of(dir_ / "damaged"), HasSubstr(c.message));
        // The constructor throws before unpack_into runs, so nothing is written.
        EXPECT_THAT(tree(dir_ / "out"), ::testing::IsEmpty());
    }
}

// A payload whose footer and digest are right, made by someone other than the packer: every
// member that could write outside the directory, or be anything but a file, is refused, and
// nothing is written outside.
TEST_F(PackedPayloadTest, HostileMembersAreRefused) {
    using test::Member;
    struct Case {
        const char* why;
        std::vector<Member> members;
        const char* message;
    } cases[] = {
        {"absolute name", {{"/abs/evil.txt", "x"}}, "leads outside its directory"},
        {"parent directory", {{"../evil.txt", "x"}}, "leads outside its directory"},
        {"parent directory inside", {{"_velkor/../../evil.txt", "x"}}, "leads outside its directory"},
        {"backslash", {{"..\\evil.txt", "x"}}, "leads outside its directory"},
        {"drive", {{"C:evil.txt", "x"}}, "leads outside its directory"},
        {"dot component", {{"_velkor/./a.txt", "x"}}, "leads outside its directory"},
        {"control character", {{"a\nb.txt", "x"}}, "leads outside its directory"},
        {"symbolic link", {{"_velkor/lnk", "", AE_IFLNK, "/elsewhere"}}, "neither a file nor a directory"},
        {"hard link",
         {{"_velkor/a", "x"}, {"_velkor/b", "", AE_IFREG, "_velkor/a", true}},
         "neither a file nor a directory"},
        {"device", {{"_velkor/dev", "", AE_IFCHR}}, "neither a file nor a directory"},
        {"FIFO", {{"_velkor/fifo", "", AE_IFIFO}}, "neither a file nor a directory"},
        {"a file below a file", {{"_velkor/a", "x"}, {"_velkor/a/b", "y"}}, "below a file of the same payload"},
        {"a file where a directory is", {{"_velkor/d/x", "x"}, {"_velkor/d", "y"}}, "a file where the payload has"},
        {"a 300-byte name", {{"_velkor/" + std::string(300, 'n'), "x"}}, "a name longer than 255 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // packed() attaches a correct footer and digest, so only the checks in unpack_into can
        // catch these members.
        write_text(dir_ / "hostile", packed(program_bytes(), tar_of(c.members)));
        EXPECT_THAT(damage_of(dir_ / "hostile"), HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(dir_ / "evil.txt"));
        EXPECT_FALSE(fs::exists(dir_ / "out/_velkor/lnk"));
        // Some cases write members before the refusal, the hard link case's "_velkor/a" for one,
        // so out is reset between cases.
        fs::remove_all(dir_ / "out");
        fs::create_directories(dir_ / "out");
    }
}

TEST_F(PackedPayloadTest, ANameGivenTwiceIsRefused) {
    write_text(dir_ / "twice", packed(program_bytes(), tar_of({{"_velkor/a.txt", "first"}, {"_velkor/a.txt", "2"}})));
    // The refusal comes after the first copy was written, and unpack_into leaves it for the
    // caller.
    EXPECT_THAT(damage_of(dir_ / "twice"), HasSubstr("_velkor/a.txt', listed twice"));
    EXPECT_EQ(read_text(dir_ / "out/_velkor/a.txt"), "first");
}

// A header that announces more data than the whole payload holds is refused before any is read.
TEST_F(PackedPayloadTest, MemberLargerThanThePayloadIsRefused) {
    std::string tar = tar_of({{"_velkor/big.bin", std::string(600, 'b')}});
    // The member's ustar header: its name at 0, its size in octal at 124, its type at 156.
    std::size_t start = 0;
    // The search steps through 512-byte blocks for the header with this name and type '0', a
    // regular file.
    while (start < tar.size() && !(tar.compare(start, 15, "_velkor/big.bin") == 0 && tar[start + 156] == '0'))
        start += 512;
    ASSERT_LT(start, tar.size());
    // Eleven octal sevens give 8589934591 bytes, far more than the payload holds.
    tar.replace(start + 124, 11, "77777777777");
    unsigned sum = 0;
    for (std::size_t i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? unsigned{' '} : static_cast<unsigned char>(tar[start + i]);
    char octal[8];
    std::snprintf(octal, sizeof octal, "%06o", sum);
    tar.replace(start + 148, 7, std::string(octal, 6) + '\0');
    write_text(dir_ / "big", packed(program_bytes(), tar));
    EXPECT_THAT(damage_of(dir_ / "big"), HasSubstr("does not fit the payload"));
}

TEST_F(PackedPayloadTest, UserBreakStopsTheCheckAndTheUnpacking) {
    const fs::path exe = pack();
    // With the flag set, the constructor's check_interrupt throws UserBreak.
    set_interrupt_requested(true);
    EXPECT_THROW(PackedPayload{exe}, UserBreak);
    // This construction succeeds, so the earlier break left the flag cleared.
    PackedPayload payload(exe);
    set_interrupt_requested(true);
    EXPECT_THROW(payload.unpack_into(dir_ / "out"), UserBreak);
    // The break thrown from unpack_into must leave the flag cleared as well.
    EXPECT_FALSE(interrupt_requested());
}

}  // namespace
}  // namespace core::pack
