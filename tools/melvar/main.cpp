// melvar [options] file[.roz]: lists a sound pack and, with a device option, plays it.
#include <cstdio>
#include <string>
#include <vector>

#include "inspector/melvar.h"
#include "inspector/usage.h"
#include "melvar_help.h"
#include "platform/host/audio/mixed_output.h"
#include "platform/program.h"
#include "tools/cli/standard_options.h"
#include "tools/melvar/machine_notes.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = pc98::program_arguments(argc, argv);
    const cli::ProgramInfo melvar{"melvar", melvar_help, inspector::version};
    if (auto exit_code =
            cli::answer_standard_option(melvar, arguments, [] { return pc98::run_program(inspector::print_usage_text); }))
        return *exit_code;
    pc98::Settings settings = pc98::run_settings(argc, argv);
    settings.sound_output = pc98::open_mixed_output;
    if (settings.unusable.empty())  // else nothing runs for the notes to be about
        for (const std::string& note : melvar_notes::notes_for(arguments, settings))
            std::fprintf(stderr, "melvar: %s\n", note.c_str());
    return pc98::run_program(settings, [&] { inspector::melvar(arguments); });
}
