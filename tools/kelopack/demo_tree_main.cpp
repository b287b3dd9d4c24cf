#include <exception>
#include <iostream>

#include "demo_tree.hpp"

// Writes the demo payload's tree into the directory given as the one argument.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kelo_demo_tree DIR\n";
        return 2;
    }
    try {
        kelopack::write_demo_tree(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "kelo_demo_tree: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
