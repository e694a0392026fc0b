#include "xms/xms.h"

#include "platform/cpu.h"

namespace xms {
namespace {

pc98::FarPtr driver_entry;
XmsMoveBlock move_block;

uint16_t driver_call(pc98::Registers& registers) { return xms_driver_call(driver_entry, registers); }

uint32_t join(uint16_t low, uint16_t high) { return uint32_t(high) << 16 | low; }

} // namespace

uint16_t xms_present()
{
    pc98::Registers registers;
    registers.ax = 0x4300;
    pc98::software_interrupt(0x2F, registers);
    return registers.al();
}

void xms_get_entry() { driver_entry = xms_find_entry(); }

uint16_t xms_query_free()
{
    pc98::Registers registers;
    registers.set_ah(0x08);
    return driver_call(registers);
}

uint16_t xms_alloc(uint16_t size_kb)
{
    pc98::Registers registers;
    registers.set_ah(0x09);
    registers.dx = size_kb;
    return driver_call(registers) == 1 ? registers.dx : 0;
}

uint16_t xms_free(uint16_t handle)
{
    pc98::Registers registers;
    registers.set_ah(0x0A);
    registers.dx = handle;
    return driver_call(registers);
}

uint16_t xms_move(const XmsMoveBlock& move) { return xms_move_through(driver_entry, move); }

uint16_t xms_move_from_emb(uint16_t handle, uint16_t length_low, uint16_t length_high,
                           uint16_t emb_offset_low, uint16_t emb_offset_high,
                           uint16_t destination_offset, uint16_t destination_segment)
{
    move_block.length = join(length_low, length_high);
    move_block.source_handle = handle;
    move_block.source_offset = join(emb_offset_low, emb_offset_high);
    move_block.dest_handle = 0;
    move_block.dest_offset = join(destination_offset, destination_segment);
    return xms_move(move_block);
}

uint16_t xms_move_to_emb(uint16_t handle, uint16_t length_low, uint16_t length_high,
                         uint16_t source_offset, uint16_t source_segment,
                         uint16_t emb_offset_low, uint16_t emb_offset_high)
{
    move_block.length = join(length_low, length_high);
    move_block.source_handle = 0;
    move_block.source_offset = join(source_offset, source_segment);
    move_block.dest_handle = handle;
    move_block.dest_offset = join(emb_offset_low, emb_offset_high);
    return xms_move(move_block);
}

} // namespace xms
