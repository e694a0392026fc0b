#include "platform/machine/dos/memory_arena.h"

#include <algorithm>

namespace pc98::dos {

MemoryArena::MemoryArena(uint16_t first_segment, uint32_t paragraphs)
    : first_(first_segment), paragraphs_(paragraphs)
{
}

std::optional<uint16_t> MemoryArena::allocate(uint16_t paragraphs)
{
    uint32_t wanted = std::max<uint32_t>(paragraphs, 1);
    uint32_t gap_start = first_;
    for (auto [segment, taken] : blocks_) {
        if (segment - gap_start >= wanted)
            break;
        gap_start = segment + taken;
    }
    if (first_ + paragraphs_ - gap_start < wanted)
        return std::nullopt;
    blocks_[gap_start] = wanted;
    return uint16_t(gap_start);
}

bool MemoryArena::release(uint16_t segment) { return blocks_.erase(segment) == 1; }

uint16_t MemoryArena::largest_free() const
{
    uint32_t largest = 0, gap_start = first_;
    for (auto [segment, taken] : blocks_) {
        largest = std::max(largest, segment - gap_start);
        gap_start = segment + taken;
    }
    largest = std::max(largest, first_ + paragraphs_ - gap_start);
    return uint16_t(std::min<uint32_t>(largest, 0xFFFF));
}

} // namespace pc98::dos
