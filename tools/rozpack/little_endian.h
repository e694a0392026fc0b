// Little-endian numbers in byte buffers, as the sound pack and the drivers' banks store them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rozpack {

// `count` bytes (1 to 4) at `offset`, which the caller has checked lie inside `bytes`.
inline uint32_t read_le(std::span<const uint8_t> bytes, size_t offset, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= uint32_t(bytes[offset + i]) << (8 * i);
    return value;
}

inline void append_le(std::vector<uint8_t>& out, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace rozpack
