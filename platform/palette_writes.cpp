#include "platform/palette_writes.h"

#include <cstring>

#include "platform/machine/machine.h"

namespace pc98 {

std::array<bool, 256> written_palette_entries()
{
    const uint8_t* marks = Machine::running().screen().palette_writes();
    std::array<bool, 256> written{};
    for (int i = 0; i < 256; ++i)
        written[i] = marks[i] != 0;
    return written;
}

void clear_palette_writes() { std::memset(Machine::running().screen().palette_writes(), 0, 256); }

} // namespace pc98
