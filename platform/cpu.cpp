#include "platform/cpu.h"

#include "platform/machine/machine.h"

namespace pc98 {

void software_interrupt(uint8_t vector, Registers& registers)
{
    Machine::running().software_interrupt(vector, registers);
}

void far_call(FarPtr entry, Registers& registers) { Machine::running().far_call(entry, registers); }

void disable_interrupts() { Machine::running().set_interrupt_flag(false); }
void enable_interrupts() { Machine::running().set_interrupt_flag(true); }
bool interrupt_flag() { return Machine::running().interrupt_flag(); }

} // namespace pc98
