#include "platform/program.h"

#include <cstdio>
#include <exception>

#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

namespace pc98 {

int run_program(const Settings& settings, const std::function<void()>& entry)
{
    try {
        MachineSession session(settings);
        try {
            entry();
            return 0;
        } catch (const ProgramEnd& end) {
            return end.exit_code;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pc98: %s\n", error.what());
        return 1;
    }
}

int run_program(const std::function<void()>& entry) { return run_program(Settings::from_environment(), entry); }

} // namespace pc98
