// pc98disk: the disk image tool (see tools/pc98disk/pc98disk.h).
#include <iostream>
#include <string>
#include <vector>

#include "pc98disk_help.h"
#include "tools/cli/standard_options.h"
#include "tools/pc98disk/pc98disk.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (auto exit_code = cli::answer_standard_option({"pc98disk", pc98disk_help, nullptr}, arguments))
        return *exit_code;
    return pc98disk::run(arguments, std::cout, std::cerr);
}
