// Where the engine's output goes. The numbers are the program's own, passed unchanged.
#pragma once
#include <cstdint>

namespace playback {

enum class OutputDevice : uint16_t { Beeper = 0, Ssg = 1, ListOnly = 2, Board86 = 3 };

} // namespace playback
