#include "platform/machine/xms_driver/extended_memory.h"

#include <algorithm>
#include <cstring>

namespace pc98 {

ExtendedMemory::Block* ExtendedMemory::block(uint16_t handle)
{
    if (handle == 0 || handle > handle_count || !blocks_[handle - 1].used)
        return nullptr;
    return &blocks_[handle - 1];
}

const ExtendedMemory::Block* ExtendedMemory::block(uint16_t handle) const
{
    return const_cast<ExtendedMemory*>(this)->block(handle);
}

uint32_t ExtendedMemory::free_kb() const
{
    uint32_t used = 0;
    for (const Block& b : blocks_)
        if (b.used)
            used += b.size_kb;
    return capacity_kb_ - used;
}

ExtendedMemory::Allocation ExtendedMemory::allocate(uint32_t size_kb)
{
    if (size_kb > free_kb())
        return {0, AllocError::no_memory};
    for (int i = 0; i < handle_count; ++i) {
        if (!blocks_[i].used) {
            blocks_[i] = Block{true, size_kb, {}};
            return {uint16_t(i + 1), AllocError::none};
        }
    }
    return {0, AllocError::no_handles};
}

bool ExtendedMemory::release(uint16_t handle)
{
    Block* b = block(handle);
    if (!b)
        return false;
    *b = Block{};
    return true;
}

bool ExtendedMemory::valid(uint16_t handle) const { return block(handle) != nullptr; }

uint64_t ExtendedMemory::size_bytes(uint16_t handle) const
{
    const Block* b = block(handle);
    return b ? uint64_t(b->size_kb) * 1024 : 0;
}

void ExtendedMemory::read(uint16_t handle, uint64_t offset, uint8_t* destination, uint32_t length) const
{
    const Block& b = *block(handle);
    while (length > 0) {
        uint64_t index = offset / chunk_size;
        uint32_t within = uint32_t(offset % chunk_size);
        uint32_t piece = std::min(length, chunk_size - within);
        const Chunk* chunk = index < b.chunks.size() ? b.chunks[index].get() : nullptr;
        if (chunk)
            std::memcpy(destination, chunk->data() + within, piece);
        else
            std::memset(destination, 0, piece);
        offset += piece;
        destination += piece;
        length -= piece;
    }
}

void ExtendedMemory::write(uint16_t handle, uint64_t offset, const uint8_t* source, uint32_t length)
{
    Block& b = *block(handle);
    while (length > 0) {
        uint64_t index = offset / chunk_size;
        uint32_t within = uint32_t(offset % chunk_size);
        uint32_t piece = std::min(length, chunk_size - within);
        if (b.chunks.size() <= index)
            b.chunks.resize(index + 1);
        if (!b.chunks[index]) {
            b.chunks[index].reset(new Chunk);  // bytes never written read as zero:
            if (piece < chunk_size)            // zero what this write leaves
                b.chunks[index]->fill(0);
        }
        std::memcpy(b.chunks[index]->data() + within, source, piece);
        offset += piece;
        source += piece;
        length -= piece;
    }
}

uint64_t ExtendedMemory::committed_bytes() const
{
    uint64_t total = 0;
    for (const Block& b : blocks_)
        for (const auto& chunk : b.chunks)
            total += chunk ? chunk_size : 0;
    return total;
}

} // namespace pc98
