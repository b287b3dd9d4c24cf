#include <clocale>
#include <string>
#include <vector>

#include "kelopack.hpp"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    return kelopack::run(std::vector<std::string>(argv + 1, argv + argc));
}
