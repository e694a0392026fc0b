// Running a program on the emulated machine: build the machine, call the program's entry,
// and turn its DOS process end into an exit code.
#pragma once
#include <functional>

#include "platform/machine/settings.h"

namespace pc98 {

// Runs `entry` as a DOS program on a fresh machine with `settings`. The entry ends with
// dos::terminate (or by returning, exit code 0). The value is the program's exit code.
// One machine runs at a time in a process.
int run_program(const Settings& settings, const std::function<void()>& entry);

// For the tools' main(): the settings come from the environment.
int run_program(const std::function<void()>& entry);

} // namespace pc98
