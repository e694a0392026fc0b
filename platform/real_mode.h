// The real-mode address space of the machine: 1 MB reached as segment:offset.
// Conventional RAM, the graphics windows at A800/B000 and the graphics register page at E000
// all answer here; a device window behaves as the hardware's would (bank registers included).
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc98 {

struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;
    friend bool operator==(FarPtr, FarPtr) = default;
};

constexpr uint32_t linear_address(uint16_t segment, uint16_t offset)
{
    return (uint32_t(segment) << 4) + offset;
}

uint8_t peek8(uint16_t segment, uint16_t offset);
uint16_t peek16(uint16_t segment, uint16_t offset);
void poke8(uint16_t segment, uint16_t offset, uint8_t value);
void poke16(uint16_t segment, uint16_t offset, uint16_t value);

// Byte by byte in increasing address order, as a REP MOVSB would; windows and registers included.
void copy_from_real(uint16_t segment, uint16_t offset, void* destination, uint32_t length);
void copy_to_real(uint16_t segment, uint16_t offset, const void* source, uint32_t length);

// Direct view of conventional RAM from segment:0000, for the work areas the programs keep in
// DOS memory blocks. The `length` bytes must lie in conventional memory (below A000:0000).
uint8_t* conventional_memory(uint16_t segment, uint32_t length = 0x10000);

// Room in the program's own image (its static data, below the DOS memory blocks) for buffers
// that a driver must reach by segment:offset, such as the targets of XMS moves. Paragraph
// aligned, zero at the start of the run, never freed.
FarPtr program_static_data(uint16_t bytes);

} // namespace pc98
