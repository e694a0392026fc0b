// The banner every run prints, and the usage text.
#pragma once

namespace inspector {

void print_banner();
// Prints the usage text and ends the run (exit code 0: showing it is the run's job).
[[noreturn]] void print_usage();

} // namespace inspector
