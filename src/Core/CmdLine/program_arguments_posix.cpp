#include "Core/CmdLine/program_arguments.hpp"

namespace core::cmdline {

// Skips argv[0]; with argc 1 the result is empty.
std::vector<std::string> program_arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

}  // namespace core::cmdline
