#pragma once
// Manifest texts shared by the tests of the records, their JSON values and their files.
#include <optional>
#include <string>

#include "Platform/Value/date_time.hpp"

namespace kelomanager::testing {

inline constexpr const char* ARCHIVE_MANIFEST_TEXT = R"({
    "app_name": "Ostrel",
    "app_version": {
        "major": 3,
        "minor": 1,
        "patch": "b2"
    },
    "archive_file": "Ostrel.tar.xz",
    "archive_type": "lzma",
    "binaries": {
        "bin/ostrel.exe": {
            "size": 1234,
            "hash": "0123456789abcdef",
            "mtime": "2024-11-05 13:45:12.123456+01:00"
        },
        "lib/a.dll": {
            "size": 0,
            "hash": "ef46db3751d8e999",
            "mtime": "2024-11-05 13:45:12+01:00"
        }
    }
})";

inline platform::DateTime dt(int y, int mo, int d, int h, int mi, int s, int us, std::optional<int> offset) {
    platform::DateTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.microsecond = us;
    t.utc_offset_seconds = offset;
    return t;
}

// A manifest with the given archive file and the given text of the "binaries" object.
inline std::string manifest_with(const std::string& archive_file, const std::string& binaries) {
    return R"({"app_name": "x", "app_version": {"major": 1, "minor": 0, "patch": null},
        "archive_file": ")" +
           archive_file + R"(", "archive_type": "lzma", "binaries": {)" + binaries + "}}";
}

inline std::string entry(const std::string& key, const std::string& size = "1") {
    return "\"" + key + R"(": {"size": )" + size + R"(, "hash": "a", "mtime": "2024-01-01 00:00:00"})";
}

}  // namespace kelomanager::testing
