// tov: the graphics pack builder.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "builder/start_up.h"
#include "platform/program.h"
#include "tools/cli/standard_options.h"
#include "tools/picvu/picvu.h"
#include "tov_help.h"

namespace {

// The loader installed beside tov is of the same build: started from a script, it runs in
// tov's own process, saving a process start for every picture. Any other loader the search
// finds first runs as a process of its own.
void offer_own_loader()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        pc98::offer_in_process((self.parent_path() / "picvu").string(), picvu::run);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = pc98::program_arguments(argc, argv);
    const cli::ProgramInfo tov{"tov", tov_help, builder::version};
    if (auto exit_code = cli::answer_standard_option(tov, arguments, [] { return pc98::run_program(builder::print_usage); }))
        return *exit_code;
    offer_own_loader();
    std::vector<const char*> dos_argv{argv[0]};
    for (const std::string& argument : arguments)
        dos_argv.push_back(argument.c_str());
    dos_argv.push_back(nullptr);
    return pc98::run_program(pc98::run_settings(argc, argv), [&] { builder::start_up(int(arguments.size() + 1), dos_argv.data()); });
}
