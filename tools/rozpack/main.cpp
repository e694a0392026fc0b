// rozpack: the sound pack maker (a host tool).
#include <iostream>

#include "tools/rozpack/rozpack.h"

int main(int argc, char** argv)
{
    return rozpack::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
