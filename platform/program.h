// Running a program on the emulated machine: build the machine, call the program's entry,
// and turn its DOS process end into an exit code.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/settings.h"

namespace pc98 {

// Runs `entry` as a DOS program on a fresh machine with `settings`. The entry ends with
// dos::terminate (or by returning, exit code 0). The value is the program's exit code; with
// settings the machine cannot honour, 1 and nothing is run.
// One machine runs at a time in a process.
int run_program(const Settings& settings, const std::function<void()>& entry);

// For the tools' main(): the settings come from the environment.
int run_program(const std::function<void()>& entry);

// A program of this build that a run may start in its own process rather than as a child
// process. When a DOS exec finds the very file `host_file` (the same device and inode), `entry`
// runs on a fresh machine of its own with the child's arguments and environment, its standard
// error collected as a child's is: what a run finds and what it gets are unchanged, only the
// process start is saved (tov starts its loader once per picture). Any other file found, or a
// `host_file` that does not exist, is started as a child process.
using ProgramEntry = void (*)(std::span<const std::string> arguments);
void offer_in_process(const std::string& host_file, ProgramEntry entry);

// The settings of a program's run: the environment's, the program's arguments as typed taken
// for the files it reads.
Settings run_settings(int argc, const char* const argv[]);

// The arguments after argument 0 as the DOS program reads them: under a UTF-8 locale an
// argument written in UTF-8 arrives in Shift-JIS (where it converts; otherwise, and under
// other locales, its bytes are kept).
std::vector<std::string> program_arguments(int argc, const char* const argv[]);

} // namespace pc98
