#include "platform/machine/bios/crt_bios.h"

#include <cstdio>

#include "platform/machine/memory/bios_data.h"

namespace pc98 {

void CrtBios::interrupt(Registers& registers)
{
    if (calls_.size() < max_calls)
        calls_.push_back({registers.ah(), registers.al(), registers.bx, registers.dx});
    switch (registers.ah()) {
    case 0x0B: registers.set_al(memory_.read8(bios_data::crt_mode)); return;
    case 0x0A: memory_.write8(bios_data::crt_mode, registers.al()); return;
    case 0x13: cursor_address_ = registers.dx; return;
    case 0x11: cursor_shown_ = true; return;
    case 0x12: cursor_shown_ = false; return;
    default: {
        char message[64];
        std::snprintf(message, sizeof message, "CRT BIOS function %02Xh is not provided", registers.ah());
        notes_.once(message);
    }
    }
}

} // namespace pc98
