#include <clocale>
#include <string>
#include <vector>

#include "Core/CmdLine/program_arguments.hpp"
#include "kelopack.hpp"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    return kelopack::run(core::cmdline::program_arguments(argc, argv));
}
