// DOS memory blocks: a run of conventional memory counted in 16-byte paragraphs, handed out
// first fit. A block of 0 paragraphs still takes one, so that its segment is its own.
#pragma once
#include <cstdint>
#include <map>
#include <optional>

namespace pc98::dos {

class MemoryArena {
public:
    MemoryArena(uint16_t first_segment, uint32_t paragraphs);

    std::optional<uint16_t> allocate(uint16_t paragraphs);
    bool release(uint16_t segment);
    uint16_t largest_free() const;
    void release_all() { blocks_.clear(); }

    uint16_t first_segment() const { return first_; }
    uint32_t paragraphs() const { return paragraphs_; }

private:
    uint16_t first_;
    uint32_t paragraphs_;
    std::map<uint32_t, uint32_t> blocks_;  // segment -> paragraphs taken
};

} // namespace pc98::dos
