/*
 * mkdtemp replaces the trailing XXXXXX of the writable name in place and creates the directory
 * atomically; the changed name is returned.
 */
#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "support/temp_dir.hpp"

namespace test_support::detail {

std::filesystem::path make_unique_directory(const std::filesystem::path& parent) {
    std::string name = (parent / "kelo-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a temporary directory in " + parent.string());
    return name;
}

}  // namespace test_support::detail
