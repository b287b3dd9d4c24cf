// kelomanager extract with a payload beside it that cannot be used: the run ends abnormally, the
// report names the file and what is wrong with it, and nothing is written to the destination.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "e2e_support.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using e2e::write_text;
using ::testing::HasSubstr;

// Replaces only the first occurrence of `from`. If `from` is absent, it records a fatal failure
// naming it and returns from this helper with the text unchanged, so a spoiling edit that no
// longer matches the demo manifest shows up as a failed case.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// A copy of the manager with a copy of the demo payload beside it, for the test to spoil.
class SpoiltPayload : public ::testing::Test {
protected:
    // Copies the manager and the demo payload into the test's own directory, with the payload at
    // `.kelomanager/_velkor` beside the copied executable. Every spoiling step therefore works on
    // copies and never on the build's demo payload.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(e2e::demo_payload() / "manifest.json")) << "the build packs the demo payload";
        exe_ = tmp_.path() / e2e::kelomanager_exe().filename();
        velkor_ = tmp_.path() / ".kelomanager" / "_velkor";
        dest_ = tmp_.path() / "dest";
        fs::create_directories(velkor_);
        fs::create_directories(dest_);
        fs::copy_file(e2e::kelomanager_exe(), exe_);
        fs::copy(e2e::demo_payload(), velkor_, fs::copy_options::recursive);
    }

    // Sets KELOMANAGER_QUIET and KELOMANAGER_DEBUG to nullopt so the run does not take them from
    // the environment the tests run in. That keeps the expected standard output the same
    // everywhere.
    e2e::RunResult extract() {
        e2e::RunOptions options;
        options.env = {{"KELOMANAGER_QUIET", std::nullopt}, {"KELOMANAGER_DEBUG", std::nullopt}};
        return e2e::run(exe_, {e2e::utf8(exe_), "extract", e2e::utf8(dest_)}, options);
    }

    // Read, edit in place, write back: each case changes the manifest text as a string without
    // parsing it.
    void edit_manifest(const std::function<void(std::string&)>& edit) {
        std::string text = read_text(velkor_ / "manifest.json");
        edit(text);
        write_text(velkor_ / "manifest.json", text);
    }

    e2e::TempDir tmp_;
    fs::path exe_;
    fs::path velkor_;
    fs::path dest_;
};

TEST_F(SpoiltPayload, EndsAbnormallyNamingTheFileAndTheProblem) {
    // The manifest and archive paths as UTF-8 text, in the form the report on standard error is
    // expected to name them.
    const std::string manifest = e2e::utf8(velkor_ / "manifest.json");
    const std::string archive = e2e::utf8(velkor_ / "Ostrel.tar.xz");
    struct Case {
        const char* why;
        std::function<void()> spoil;
        std::vector<std::string> report;  // each in the report on standard error
    };
    const Case cases[] = {
        {"missing manifest",
         [&] { fs::remove(velkor_ / "manifest.json"); },
         {"Cannot read manifest file: No such file or directory", manifest}},
        {"manifest cut short",
         [&] { edit_manifest([](std::string& t) { t.resize(t.size() / 2); }); },
         {"Invalid manifest file " + manifest + ": invalid JSON at line "}},
        {"manifest with an unknown key",
         [&] { edit_manifest([](std::string& t) { replace_once(t, "\"app_name\"", "\"app\": 1, \"app_name\""); }); },
         {"Invalid manifest file " + manifest + ": ArchiveManifest does not match its JSON form (1 problem):",
          "unknown key 'app'"}},
        {"archive named above the manifest's directory",
         [&] {
             // The archive is also copied to the place the `..` path points to, so the refusal
             // must come from the path rule and not from a missing file.
             edit_manifest([](std::string& t) { replace_once(t, "\"Ostrel.tar.xz\"", "\"../Ostrel.tar.xz\""); });
             fs::copy_file(velkor_ / "Ostrel.tar.xz", velkor_.parent_path() / "Ostrel.tar.xz");
         },
         {"Invalid manifest file " + manifest,
          "archive_file: the path RelPath('../Ostrel.tar.xz') leaves its directory"}},
        {"a NUL in a file's name",
         [&] {
             // The C++ text holds a backslash followed by `u0000`, so the manifest stays valid
             // JSON, and the decoded name carries U+0000.
             edit_manifest(
                 [](std::string& t) { replace_once(t, "\"bin/file0.exe\"", "\"bin/file0.exe\\u0000.txt\""); });
         },
         {"Invalid manifest file " + manifest, "holds the control character U+0000"}},
        {"missing archive", [&] { fs::remove(velkor_ / "Ostrel.tar.xz"); }, {"Cannot open archive " + archive + ": "}},
        {"missing 7z archive",
         [&] {
             // The manifest still names Ostrel.tar.xz, so the 7z reader is asked to open a file
             // that is not there.
             fs::remove(velkor_ / "Ostrel.tar.xz");
             edit_manifest([](std::string& t) { replace_once(t, "\"lzma\"", "\"7zip\""); });
         },
         {"Cannot open archive " + archive + ": "}},
        {"a directory where the archive belongs",
         [&] {
             fs::remove(velkor_ / "Ostrel.tar.xz");
             fs::create_directory(velkor_ / "Ostrel.tar.xz");
         },
         {"Cannot open archive " + archive + ": it is a directory"}},
    };
    // Each case starts from a fresh copy. The archive copied above the payload directory lies
    // outside `velkor_`, so it has to be removed separately, or it would remain for later cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(velkor_);
        fs::remove(velkor_.parent_path() / "Ostrel.tar.xz");
        fs::copy(e2e::demo_payload(), velkor_, fs::copy_options::recursive);
        c.spoil();
        const auto run = extract();
        // Status 3 is the abnormal end. Standard output must stop after the two opening lines, so
        // no check or extraction step was reached.
        EXPECT_EQ(run.status, 3) << run.out << run.err;
        EXPECT_EQ(run.out, "kelomanager extract " + e2e::utf8(dest_) + "\n    Extracting Ostrel binaries to " +
                               e2e::utf8(dest_) + "...\n");
        EXPECT_THAT(run.err, HasSubstr("Unexpected error: "));
        for (const auto& part : c.report) EXPECT_THAT(run.err, HasSubstr(part));
        EXPECT_TRUE(fs::is_empty(dest_));
    }
}

}  // namespace
