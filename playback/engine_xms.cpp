#include "playback/engine_xms.h"

#include "platform/cpu.h"

namespace playback {

pc98::FarPtr fetch_xms_entry()
{
    pc98::Registers registers;
    registers.ax = 0x4310;
    pc98::software_interrupt(0x2F, registers);
    return {registers.es, registers.bx};
}

void engine_xms_move(pc98::FarPtr entry, const xms::XmsMoveBlock& move)
{
    pc98::Registers registers;
    registers.set_ah(0x0B);
    registers.ds_si_data = &move;
    pc98::disable_interrupts();
    pc98::far_call(entry, registers);
    pc98::enable_interrupts();
}

} // namespace playback
