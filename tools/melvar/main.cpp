// melvar [options] file[.roz]: lists a sound pack and, with a device option, plays it.
#include <string>
#include <vector>

#include "inspector/melvar.h"
#include "platform/program.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return pc98::run_program([&] { inspector::melvar(arguments); });
}
