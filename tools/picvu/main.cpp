// picvu: the image loader program (see tools/picvu/picvu.h).
#include <string>
#include <vector>

#include "platform/program.h"
#include "tools/picvu/picvu.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return pc98::run_program([&] { picvu::run(arguments); });
}
