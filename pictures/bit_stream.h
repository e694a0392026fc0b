// Bit streams, most significant bit first, as the PC-98's compressed picture formats store
// them. Reading past the end gives zeros and marks the stream ended, so that a decoder checks
// once per step instead of at every bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pictures {

class BitStream {
public:
    explicit BitStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ended() const { return ended_; }
    uint32_t bit()
    {
        if (at_ >= bytes_.size() * 8) {
            ended_ = true;
            return 0;
        }
        uint32_t value = (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1;
        ++at_;
        return value;
    }
    uint32_t bits(int count)
    {
        uint32_t value = 0;
        while (count-- > 0)
            value = value << 1 | bit();
        return value;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ended_ = false;
};

// Writes values of any width, most significant bit first; the last byte is padded with zeros.
class BitWriter {
public:
    void put(uint32_t value, int count)
    {
        while (count-- > 0) {
            if (used_ % 8 == 0)
                bytes_.push_back(0);
            if (value >> count & 1)
                bytes_.back() |= uint8_t(0x80 >> used_ % 8);
            ++used_;
        }
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
    size_t used_ = 0;
};

} // namespace pictures
