// The driver calls themselves, apart from the module's own state, so that a caller with its
// own entry (and a test's stand-in for the module) can use them alone.
#include "xms/xms.h"

namespace xms {

pc98::FarPtr xms_find_entry()
{
    pc98::Registers registers;
    registers.ax = 0x4310;
    pc98::software_interrupt(0x2F, registers);
    return {registers.es, registers.bx};
}

// Every driver call runs with interrupts disabled, and leaves them enabled.
uint16_t xms_driver_call(pc98::FarPtr entry, pc98::Registers& registers)
{
    pc98::disable_interrupts();
    pc98::far_call(entry, registers);
    pc98::enable_interrupts();
    return registers.ax;
}

uint16_t xms_move_through(pc98::FarPtr entry, const XmsMoveBlock& move)
{
    pc98::Registers registers;
    registers.set_ah(0x0B);
    registers.ds_si_data = &move;
    return xms_driver_call(entry, registers);
}

} // namespace xms
