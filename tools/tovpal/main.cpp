// tovpal: one palette for a set of pictures (see tools/tovpal/tovpal.h).
#include <string>
#include <vector>

#include "tools/cli/standard_options.h"
#include "tools/tovpal/tovpal.h"
#include "tovpal_help.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (auto exit_code = cli::answer_standard_option({"tovpal", tovpal_help, nullptr}, arguments))
        return *exit_code;
    return tovpal::run(arguments);
}
