// The real-mode address space of the running machine.
#include "platform/real_mode.h"

#include <cstdio>
#include <cstdlib>

#include "platform/machine/machine.h"

namespace pc98 {
namespace {

AddressSpace& memory() { return Machine::running().memory(); }

} // namespace

uint8_t peek8(uint16_t segment, uint16_t offset) { return memory().read8(linear_address(segment, offset)); }

uint16_t peek16(uint16_t segment, uint16_t offset)
{
    // The second byte is at offset + 1 within the segment, as a word access wraps.
    return uint16_t(peek8(segment, offset) | peek8(segment, uint16_t(offset + 1)) << 8);
}

void poke8(uint16_t segment, uint16_t offset, uint8_t value)
{
    memory().write8(linear_address(segment, offset), value);
}

void poke16(uint16_t segment, uint16_t offset, uint16_t value)
{
    poke8(segment, offset, uint8_t(value));
    poke8(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

void copy_from_real(uint16_t segment, uint16_t offset, void* destination, uint32_t length)
{
    memory().copy_out(linear_address(segment, offset), static_cast<uint8_t*>(destination), length);
}

void copy_to_real(uint16_t segment, uint16_t offset, const void* source, uint32_t length)
{
    memory().copy_in(linear_address(segment, offset), static_cast<const uint8_t*>(source), length);
}

uint8_t* conventional_memory(uint16_t segment, uint32_t length)
{
    uint8_t* bytes = memory().conventional(linear_address(segment, 0), length);
    if (!bytes) {
        std::fprintf(stderr, "pc98: conventional_memory(%04X, %u) reaches beyond conventional memory\n",
                     segment, length);
        std::abort();
    }
    return bytes;
}

FarPtr program_static_data(uint16_t bytes) { return Machine::running().reserve_static_data(bytes); }

} // namespace pc98
