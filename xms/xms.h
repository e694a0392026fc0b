// The XMS module both programs link: detection, the driver entry, query, allocation, release,
// and block moves between an extended memory block (EMB) and conventional memory.
// It holds no policy: sizes, offsets and what to do on failure are the callers'.
#pragma once
#include <cstdint>

#include "platform/cpu.h"

namespace xms {

// The XMS move structure, 16 bytes, in the driver's layout.
#pragma pack(push, 1)
struct XmsMoveBlock {
    uint32_t length;         // bytes to move, even
    uint16_t source_handle;  // 0 = conventional memory
    uint32_t source_offset;  // EMB byte offset, or segment:offset (segment in the high word)
    uint16_t dest_handle;
    uint32_t dest_offset;
};
#pragma pack(pop)
static_assert(sizeof(XmsMoveBlock) == 16);

constexpr uint16_t driver_installed = 0x80;

uint16_t xms_present();
void xms_get_entry();
uint16_t xms_query_free();
uint16_t xms_alloc(uint16_t size_kb);
uint16_t xms_free(uint16_t handle);
uint16_t xms_move_from_emb(uint16_t handle, uint16_t length_low, uint16_t length_high,
                           uint16_t emb_offset_low, uint16_t emb_offset_high,
                           uint16_t destination_offset, uint16_t destination_segment);
uint16_t xms_move_to_emb(uint16_t handle, uint16_t length_low, uint16_t length_high,
                         uint16_t source_offset, uint16_t source_segment,
                         uint16_t emb_offset_low, uint16_t emb_offset_high);

// The driver's function 0Bh on a caller's own move structure.
uint16_t xms_move(const XmsMoveBlock& move);

// For a caller that keeps its own entry and move structures (the playback engine, whose
// interrupt-time moves must not share the module's): the entry as INT 2Fh AX=4310h gives it,
// a driver call through it (interrupts disabled for the call, enabled after), and function 0Bh.
pc98::FarPtr xms_find_entry();
uint16_t xms_driver_call(pc98::FarPtr entry, pc98::Registers& registers);
uint16_t xms_move_through(pc98::FarPtr entry, const XmsMoveBlock& move);

} // namespace xms
