// Any bytes as the payload of a packed executable whose footer and digest are right, as someone
// other than the packer could make one: unpacking fails only with its documented errors, and
// whatever it does, it writes nothing outside its directory and makes nothing but plain files
// and directories there.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/Pack/pack_test_support.hpp"
#include "Core/Pack/packed_payload.hpp"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
    if (!condition) std::abort();
}

// One directory for the whole run, emptied after every input.
const fs::path& root() {
    static const fs::path dir = [] {
        std::string name = (fs::temp_directory_path() / "kelo-fuzz-payload-XXXXXX").string();
        check(::mkdtemp(name.data()) != nullptr);
        std::atexit([] { fs::remove_all(root()); });
        return fs::path(name);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = root() / "packed";
    const fs::path dest = root() / "unpacked" / "dest";
    fs::create_directories(dest);
    core::pack::test::write_text(file,
                                 core::pack::test::packed(core::pack::test::program_bytes(),
                                                          std::string(reinterpret_cast<const char*>(data), size)));
    try {
        core::pack::PackedPayload payload(file);
        payload.unpack_into(dest);
    } catch (const core::pack::DamagedPackageError&) {
    } catch (const fs::filesystem_error&) {
        // Names that collide with each other: a file where a directory goes, a name given twice.
    }
    for (const auto& entry : fs::directory_iterator(root() / "unpacked")) check(entry.path() == dest);
    for (const auto& entry : fs::recursive_directory_iterator(dest)) {
        const auto type = entry.symlink_status().type();
        check(type == fs::file_type::regular || type == fs::file_type::directory);
    }
    std::error_code ec;
    fs::permissions(root() / "unpacked", fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(root() / "unpacked", ec))
        if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root() / "unpacked");
    return 0;
}
