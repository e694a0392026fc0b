// Extended memory as the XMS driver manages it: a capacity in KB and numbered blocks (EMBs).
// A block's bytes are committed in 64 KB chunks when first written, so a large capacity costs
// nothing until used; bytes never written read as zero.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pc98 {

class ExtendedMemory {
public:
    static constexpr int handle_count = 32;

    explicit ExtendedMemory(uint32_t capacity_kb) : capacity_kb_(capacity_kb) {}

    uint32_t free_kb() const;
    // There is no fragmentation to speak of: a block may take all that is free.
    uint32_t largest_free_kb() const { return free_kb(); }

    enum class AllocError { none, no_memory, no_handles };
    struct Allocation {
        uint16_t handle = 0;
        AllocError error = AllocError::none;
    };
    Allocation allocate(uint32_t size_kb);
    bool release(uint16_t handle);

    bool valid(uint16_t handle) const;
    uint64_t size_bytes(uint16_t handle) const;  // 0 for an invalid handle

    // The caller has checked the handle and the range.
    void read(uint16_t handle, uint64_t offset, uint8_t* destination, uint32_t length) const;
    void write(uint16_t handle, uint64_t offset, const uint8_t* source, uint32_t length);

    // Bytes committed over all blocks (what the capacity costs so far).
    uint64_t committed_bytes() const;

private:
    static constexpr uint32_t chunk_size = 0x10000;
    using Chunk = std::array<uint8_t, chunk_size>;
    struct Block {
        bool used = false;
        uint32_t size_kb = 0;
        std::vector<std::unique_ptr<Chunk>> chunks;  // null: never written
    };
    Block* block(uint16_t handle);
    const Block* block(uint16_t handle) const;

    uint32_t capacity_kb_;
    Block blocks_[handle_count];  // handle h names blocks_[h - 1]
};

} // namespace pc98
