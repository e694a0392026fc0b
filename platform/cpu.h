// What the programs need of the processor: registers for BIOS, DOS and driver calls, software
// interrupts, far calls, the interrupt flag and handlers installed in the vector table.
#pragma once
#include <cstdint>

#include "platform/real_mode.h"

namespace pc98 {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;
    // The programs' own data lives in host memory: a call that passes a record at DS:SI
    // (the XMS move structure) passes its host address here as well.
    const void* ds_si_data = nullptr;

    uint8_t al() const { return uint8_t(ax); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    uint8_t bl() const { return uint8_t(bx); }
    void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
};

// INT n into the machine's firmware and resident services: INT 18h (CRT BIOS),
// INT 2Fh (multiplex: the XMS driver's installation check and entry).
void software_interrupt(uint8_t vector, Registers& registers);

// A far call, such as into the XMS driver's control function found through INT 2Fh AX=4310h.
void far_call(FarPtr entry, Registers& registers);

// The processor's interrupt flag (CLI / STI). Hardware interrupts are delivered only while set.
void disable_interrupts();
void enable_interrupts();
bool interrupt_flag();

// A handler in the vector table. It runs as an interrupt service routine: it must send its own
// end-of-interrupt to the interrupt controllers where the hardware wants one.
using InterruptHandler = void (*)();

} // namespace pc98
