/*
 * Tests the six-place default order against the platform folders. It checks that an author and a
 * version change only the two application folders and that a missing name falls back to the
 * program's own. It also checks that find_config_files keeps only existing regular files, in the
 * given order, and creates nothing.
 */
#include "Core/Config/search_order.hpp"

#include <gtest/gtest.h>

#include "Core/App/program_location.hpp"
#include "Platform/Dirs/standard_dirs.hpp"
#include "support/temp_dir.hpp"

namespace core::config {
namespace {

namespace fs = std::filesystem;

TEST(DefaultConfigFileSearchOrder, SixPlacesInRisingPriority) {
    const fs::path home = platform::dirs::home_dir();
    // The executable's filename may be relative, so it is made absolute before its folder is
    // compared by file identity below.
    const fs::path exe_dir = fs::absolute(core::app::exe_filename()).parent_path();
    const std::string n = "kelomanager-logging.yaml";
    const SearchOrder plain = default_config_file_search_order(n, "kelomanager");
    const SearchOrder expected{
        {"site config directory", platform::dirs::site_config_dir() / "kelomanager", n},
        {"hidden subdirectory of home directory", home / ".kelomanager", n},
        {"home directory", home, ".kelomanager-logging.yaml"},
        {"user config directory", platform::dirs::user_config_dir() / "kelomanager", n},
        {"application executable directory", plain[4].directory, n},
        {"current working directory", fs::current_path(), n},
    };
    // The executable folder is copied from the result, so this equality checks the labels, file
    // names and the other five folders exactly; the next line compares that folder by identity.
    EXPECT_EQ(plain, expected);
    EXPECT_TRUE(fs::equivalent(plain[4].directory, exe_dir));

    // An author and a version go around the application name in the two application folders only.
    const SearchOrder full = default_config_file_search_order(n, "kelomanager", "Dare", "2.1");
    EXPECT_EQ(full[0].directory, platform::dirs::site_config_dir() / "Dare" / "kelomanager" / "2.1");
    EXPECT_EQ(full[3].directory, platform::dirs::user_config_dir() / "Dare" / "kelomanager" / "2.1");
    // The places at indexes 1, 2, 4 and 5 use neither author nor version, so they must equal the
    // plain order's places.
    for (const std::size_t i : {1U, 2U, 4U, 5U}) EXPECT_EQ(full[i], plain[i]) << i;
    // An empty author adds no folder, so the site place equals the plain one.
    EXPECT_EQ(default_config_file_search_order(n, "kelomanager", "")[0], plain[0]);

    // Without a name, the program's own.
    EXPECT_EQ(default_config_file_search_order(n)[1].directory, home / ("." + core::app::default_app_name()));
}

TEST(FindConfigFiles, OnlyRegularFilesInOrder) {
    const test_support::TempDir dir;
    dir.write("b/app.yaml", "a: 1\n");
    dir.write("a/app.yaml", "a: 1\n");
    // A directory named app.yaml checks that only regular files count.
    fs::create_directories(dir / "dir" / "app.yaml");
    const SearchOrder order{{"1", dir / "b", "app.yaml"},
                            {"2", dir / "dir", "app.yaml"},
                            {"3", dir / "missing", "app.yaml"},
                            {"4", dir / "a", "app.yaml"}};
    // The directory and missing places are skipped, and b's file comes before a's because the
    // result follows the list, not the names.
    EXPECT_EQ(find_config_files(order), (std::vector<fs::path>{dir / "b" / "app.yaml", dir / "a" / "app.yaml"}));
    EXPECT_FALSE(fs::exists(dir / "missing"));  // nothing is created
}

}  // namespace
}  // namespace core::config
