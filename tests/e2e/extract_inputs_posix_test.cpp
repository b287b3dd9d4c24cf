// POSIX only: a FIFO and a device where the archive belongs, and modification times read with
// stat(2), which keeps seconds and nanoseconds apart (the nanosecond file clock of the standard
// library wraps outside the years 1677 to 2262).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "e2e_support.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::manifest_time_us;
using e2e::read_text;
using e2e::write_text;
using ::testing::HasSubstr;

class Payload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(e2e::demo_payload() / "manifest.json")) << "the build packs the demo payload";
        exe_ = tmp_.path() / e2e::kelomanager_exe().filename();
        velkor_ = tmp_.path() / ".kelomanager" / "_velkor";
        dest_ = tmp_.path() / "dest";
        fs::create_directories(dest_);
        fs::create_directories(velkor_);
        fs::copy_file(e2e::kelomanager_exe(), exe_);
        fs::copy(e2e::demo_payload(), velkor_, fs::copy_options::recursive);
    }

    e2e::RunResult extract() {
        e2e::RunOptions options;
        options.env = {{"KELOMANAGER_QUIET", std::nullopt}, {"KELOMANAGER_DEBUG", std::nullopt}};
        return e2e::run(exe_, {e2e::utf8(exe_), "extract", e2e::utf8(dest_)}, options);
    }

    e2e::TempDir tmp_;
    fs::path exe_;
    fs::path velkor_;
    fs::path dest_;
};

// Until the run ends, opens the FIFO for writing whenever a reader waits on it, so that a run
// which does open it is released (and found out) instead of waiting for ever.
class FifoWatch {
public:
    explicit FifoWatch(fs::path fifo)
        : thread_([this, fifo = std::move(fifo)](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      opened_ = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    bool opened() const { return opened_; }

private:
    std::atomic<bool> opened_{false};
    std::jthread thread_;
};

TEST_F(Payload, FifoOrDeviceAsArchiveIsRefusedBeforeOpening) {
    const fs::path archive = velkor_ / "Ostrel.tar.xz";
    std::string manifest = read_text(velkor_ / "manifest.json");
    for (const char* type : {"lzma", "7zip"}) {
        SCOPED_TRACE(type);
        manifest = std::regex_replace(manifest, std::regex(R"("archive_type": "[a-z0-9]+")"),
                                      std::string(R"("archive_type": ")") + type + "\"");
        write_text(velkor_ / "manifest.json", manifest);

        fs::remove(archive);
        ASSERT_EQ(::mkfifo(archive.c_str(), 0600), 0);
        {
            const FifoWatch watch(archive);
            const auto run = extract();
            EXPECT_EQ(run.status, 3) << run.out << run.err;
            EXPECT_THAT(run.err, HasSubstr("Cannot open archive " + archive.string() + ": it is a FIFO"));
            EXPECT_FALSE(watch.opened());
        }

        fs::remove(archive);
        fs::create_symlink("/dev/zero", archive);
        const auto run = extract();
        EXPECT_EQ(run.status, 3) << run.out << run.err;
        EXPECT_THAT(run.err, HasSubstr("Cannot open archive " + archive.string() + ": it is a character device"));
        EXPECT_TRUE(fs::is_empty(dest_));
    }
}

// A time the file system cannot keep (ext4: 1901 to 2446) fails its file; every file that does
// reach its name carries the manifest's time exactly, and a run with a failure never reports
// success.
TEST_F(Payload, FarModificationTimesAreKeptExactlyOrTheFileFails) {
    const std::map<std::string, std::string> far = {
        {"bin/file0.exe", "2300-01-01 00:00:00.123456+00:00"},
        {"bin/file102.exe", "9999-12-31 23:59:59.999999+00:00"},
        {"bin/file108.exe", "0001-01-01 00:00:00+00:00"},
        {"bin/file114.exe", "1650-07-01 12:00:00+02:00"},
    };
    std::string manifest = read_text(velkor_ / "manifest.json");
    for (const auto& [path, when] : far) {
        const std::regex entry("\"" + path + R"re(": \{\s*"size": \d+,\s*"hash": "[0-9a-f]+",\s*"mtime": "([^"]+)")re");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(manifest, m, entry)) << path;
        manifest.replace(static_cast<std::size_t>(m.position(1)), static_cast<std::size_t>(m.length(1)), when);
    }
    write_text(velkor_ / "manifest.json", manifest);

    const auto run = extract();
    std::vector<std::string> failed;
    for (const auto& [path, when] : far) {
        struct stat st {};
        if (::stat((dest_ / path).c_str(), &st) != 0) {
            failed.push_back(path);
            continue;
        }
        const std::int64_t us = manifest_time_us(when);
        const std::int64_t seconds = us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
        EXPECT_EQ(st.st_mtim.tv_sec, seconds) << path;
        EXPECT_EQ(st.st_mtim.tv_nsec, (us - seconds * 1000000) * 1000) << path;
    }
    if (failed.empty()) {
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return;
    }
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("Failed to decompress: " + std::to_string(failed.size()) +
                                   (failed.size() == 1 ? " file:" : " files:")));
    // Each with the reason: the time the file system could not keep.
    for (const auto& path : failed)
        EXPECT_THAT(run.out, HasSubstr("\n    " + path + ": Cannot set the modification time to "));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("Binaries extracted successfully.")));
}

}  // namespace
