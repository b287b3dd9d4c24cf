/*
 * Entry point: collects the arguments, then within run_main loads the commands before running the
 * manager with them.
 */
#include <string>
#include <vector>

#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/program_arguments.hpp"
#include "kelomanager/cli.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args = core::cmdline::program_arguments(argc, argv);
    return core::cmdline::run_main([&] {
        kelomanager::load_commands();
        kelomanager::run_kelomanager(args);
    });
}
