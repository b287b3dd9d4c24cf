#include <string>
#include <vector>

#include "Core/CmdLine/cli_main.hpp"
#include "kelomanager/cli.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return core::cmdline::run_main([&] {
        kelomanager::load_commands();
        kelomanager::run_kelomanager(args);
    });
}
