// The XMS driver's register interface: the INT 2Fh installation check and entry query, and the
// control functions reached by a far call to that entry. Functions 08h (query free), 09h
// (allocate), 0Ah (free) and 0Bh (move) are served; others fail with error 80h.
#pragma once
#include <cstdint>

#include "platform/cpu.h"
#include "platform/machine/memory/address_space.h"
#include "platform/machine/xms_driver/extended_memory.h"

namespace pc98 {

namespace xms_error {
constexpr uint8_t not_implemented = 0x80;
constexpr uint8_t all_memory_allocated = 0xA0;
constexpr uint8_t no_handles = 0xA1;
constexpr uint8_t invalid_handle = 0xA2;
constexpr uint8_t invalid_source_handle = 0xA3;
constexpr uint8_t invalid_source_offset = 0xA4;
constexpr uint8_t invalid_dest_handle = 0xA5;
constexpr uint8_t invalid_dest_offset = 0xA6;
constexpr uint8_t invalid_length = 0xA7;
} // namespace xms_error

class XmsDriver {
public:
    // Where the driver's control function lives (a far address in upper memory).
    static constexpr FarPtr entry{0xF800, 0x0010};

    XmsDriver(uint32_t capacity_kb, AddressSpace& conventional_side);

    // INT 2Fh: AX = 4300h gives AL = 80h; AX = 4310h gives ES:BX = entry. Others pass through.
    void multiplex(Registers& registers) const;
    // The far-called control function.
    void control(Registers& registers);

    ExtendedMemory& memory() { return memory_; }

private:
    void query_free(Registers& registers) const;
    void allocate(Registers& registers);
    void release(Registers& registers);
    void move(Registers& registers);

    ExtendedMemory memory_;
    AddressSpace& real_mode_;
};

} // namespace pc98
