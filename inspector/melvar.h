// melvar, the sound pack inspector and player: the program's entry.
#pragma once
#include <span>
#include <string>

namespace inspector {

// Runs melvar with its command-line arguments (the program name excluded). Ends through
// shut_down.
[[noreturn]] void melvar(std::span<const std::string> arguments);

} // namespace inspector
