// Programs started in the running process (program.h: offer_in_process), for the DOS exec.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/program.h"

namespace pc98 {

// The entry offered for the file a program search found, if any.
ProgramEntry in_process_entry(const std::string& found_file);

// Runs `entry` as the child process would have run: `environment` over the process's own
// while it runs, standard error collected into `errors` when given. The exit code.
int run_in_process(ProgramEntry entry, std::span<const std::string> arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment, std::string* errors);

// run_program for a program the running one starts (a machine of its own, the running one
// waiting).
int run_started_program(const Settings& settings, const std::function<void()>& entry);

} // namespace pc98
