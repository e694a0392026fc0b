// tovdump: the graphics pack viewer (see tools/tovdump/tovdump.h).
#include <string>
#include <vector>

#include "platform/program.h"
#include "tools/tovdump/tovdump.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return pc98::run_program([&] { tovdump::run(arguments); });
}
