// picvu: the image loader program (see tools/picvu/picvu.h).
#include <string>
#include <vector>

#include "picvu_help.h"
#include "platform/program.h"
#include "tools/cli/standard_options.h"
#include "tools/picvu/picvu.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = pc98::program_arguments(argc, argv);
    if (auto exit_code = cli::answer_standard_option({"picvu", picvu_help, nullptr}, arguments))
        return *exit_code;
    return pc98::run_program(pc98::run_settings(argc, argv), [&] { picvu::run(arguments); });
}
