// tovdump: the graphics pack viewer (see tools/tovdump/tovdump.h).
#include <string>
#include <vector>

#include "platform/program.h"
#include "tools/cli/standard_options.h"
#include "tools/tovdump/tovdump.h"
#include "tovdump_help.h"

int main(int argc, char** argv)
{
    // Host paths as typed: tovdump writes its pictures with the host's own file calls.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (auto exit_code = cli::answer_standard_option({"tovdump", tovdump_help, nullptr}, arguments))
        return *exit_code;
    return pc98::run_program(pc98::run_settings(argc, argv), [&] { tovdump::run(arguments); });
}
