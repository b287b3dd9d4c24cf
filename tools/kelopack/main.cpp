/*
 * Sets up the standard streams and the environment's locale, then returns kelopack::run's exit
 * code.
 */
#include <clocale>
#include <string>
#include <vector>

#include "Core/CmdLine/program_arguments.hpp"
#include "Platform/Os/standard_streams.hpp"
#include "kelopack.hpp"

int main(int argc, char** argv) {
    platform::os::open_missing_standard_streams();
    std::setlocale(LC_ALL, "");
    return kelopack::run(core::cmdline::program_arguments(argc, argv));
}
