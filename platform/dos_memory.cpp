// DOS memory blocks (48h, 49h) and interrupt vectors (35h, 25h).
#include "platform/dos.h"
#include "platform/machine/machine.h"

namespace pc98::dos {

Result<uint16_t> allocate_memory(uint16_t paragraphs)
{
    auto segment = Machine::running().dos_call().memory_arena().allocate(paragraphs);
    if (!segment)
        return {0, Error::insufficient_memory};
    return {*segment};
}

Result<uint16_t> free_memory(uint16_t segment)
{
    if (!Machine::running().dos_call().memory_arena().release(segment))
        return {0, Error::invalid_block};
    return {0};
}

uint16_t largest_free_block() { return Machine::running().dos_call().memory_arena().largest_free(); }

InterruptHandler get_vector(uint8_t vector) { return Machine::running().dos_call().vector(vector); }
void set_vector(uint8_t vector, InterruptHandler handler) { Machine::running().dos_call().set_vector(vector, handler); }

} // namespace pc98::dos
