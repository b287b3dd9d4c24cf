#include <string>
#include <vector>

#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/program_arguments.hpp"
#include "Core/Pack/packed_resources.hpp"
#include "install-kelomanager/cli.hpp"
#include "install-kelomanager/program_names.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args = core::cmdline::program_arguments(argc, argv);
    return core::cmdline::run_main([&] {
        // Owns the unpacked payload for the whole run: removed after success, an error or a
        // user break alike, which all unwind to here.
        core::pack::PackedResources resources(std::string(install_kelomanager::PROG_NAME) + "-");
        install_kelomanager::run_install_kelomanager(args);
    });
}
