// The one way every run of melvar ends, from any point after the break guard is installed.
#pragma once
#include <cstdint>

namespace inspector {

// Frees what start-up took (as far as it got), drops pending keys, removes the break guard
// and ends the program with `exit_code` (exit_done or exit_failed).
[[noreturn]] void shut_down(uint8_t exit_code);

// Prints one message (UTF-8 source text, printed as Shift-JIS, a format with its arguments)
// and ends the run as failed.
[[noreturn]] void fail(const char* format, ...);

} // namespace inspector
