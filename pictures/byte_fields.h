// The numbers in picture files: 16- and 32-bit fields little-endian (BMP, MAG) or big-endian
// (Pi, MAKI01), read at a place of a file's bytes or appended to a file being written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pictures {

inline uint16_t le16(std::span<const uint8_t> bytes, size_t at)
{
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}
inline uint32_t le32(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t(le16(bytes, at)) | uint32_t(le16(bytes, at + 2)) << 16;
}
inline uint16_t be16(std::span<const uint8_t> bytes, size_t at)
{
    return uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

inline void append_le16(std::vector<uint8_t>& out, uint32_t value)
{
    out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)});
}
inline void append_le32(std::vector<uint8_t>& out, uint32_t value)
{
    append_le16(out, value & 0xFFFF);
    append_le16(out, value >> 16);
}
inline void append_be16(std::vector<uint8_t>& out, uint32_t value)
{
    out.insert(out.end(), {uint8_t(value >> 8), uint8_t(value)});
}

} // namespace pictures
