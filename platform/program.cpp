#include "platform/program.h"

#include <cstdio>
#include <exception>

#include "platform/host/console_text.h"
#include "platform/host/host_names.h"
#include "platform/in_process.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

namespace pc98 {

namespace {

template <class... SessionKind>
int run_on_machine(const Settings& settings, const std::function<void()>& entry, SessionKind... kind)
{
    if (!settings.unusable.empty()) {
        for (const std::string& problem : settings.unusable)
            std::fprintf(stderr, "pc98: %s\n", problem.c_str());
        std::fprintf(stderr, "pc98: nothing was run\n");
        return 1;
    }
    try {
        MachineSession session(settings, kind...);
        int exit_code = 0;
        try {
            entry();
        } catch (const ProgramEnd& end) {
            exit_code = end.exit_code;
        }
        // What the run wrote on its drives' images reaches them now, as the run leaves it; a
        // program it started in its process shares its drives and leaves that to it.
        if constexpr (sizeof...(kind) == 0)
            Machine::running().drives().commit();
        return session.machine().finish_outputs() ? exit_code : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pc98: %s\n", error.what());
        return 1;
    }
}

} // namespace

int run_program(const Settings& settings, const std::function<void()>& entry)
{
    return run_on_machine(settings, entry);
}

int run_started_program(const Settings& settings, const std::function<void()>& entry)
{
    return run_on_machine(settings, entry, MachineSession::Started{});
}

std::vector<std::string> program_arguments(int argc, const char* const argv[])
{
    bool utf8 = host::locale_is_utf8();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(utf8 ? host::dos_name_of(argv[i]) : std::string(argv[i]));
    return arguments;
}

Settings run_settings(int argc, const char* const argv[])
{
    Settings settings = Settings::from_environment();
    settings.inputs.assign(argv + 1, argv + argc);
    return settings;
}

int run_program(const std::function<void()>& entry) { return run_program(Settings::from_environment(), entry); }

} // namespace pc98
