// The bits of a byte run, most significant first, as the PC-98's compressed picture formats
// store them. Reading past the end gives zeros and marks the stream ended, so that a decoder
// checks once per step instead of at every bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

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

} // namespace pictures
