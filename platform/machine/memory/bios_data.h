// Work bytes of the BIOS data area (segment 0000) that programs read.
#pragma once
#include <cstdint>

namespace pc98::bios_data {

// Bit 7 set: the interval timer runs at 1.9968 MHz (8 MHz-lineage machine), clear: 2.4576 MHz.
constexpr uint32_t system_flags = 0x0501;
constexpr uint8_t timer_2mhz_bit = 0x80;

// The keyboard's key-down bitmap, 16 bytes: byte = scan code / 8, bit = scan code % 8.
constexpr uint32_t key_state_first = 0x052A;
constexpr uint32_t key_state_last = 0x0539;

// The CRT mode byte that CRT BIOS functions 0Bh and 0Ah read and write.
constexpr uint32_t crt_mode = 0x053C;

} // namespace pc98::bios_data
