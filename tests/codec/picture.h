// A whole picture with its masks, as the encoder and the reader see it.
#pragma once
#include <cstdint>
#include <vector>

#include "codec/geometry.h"

namespace codec::test {

struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(screen_bytes, 0);
    std::vector<uint8_t> masks = std::vector<uint8_t>(mask_bytes, none_drawn);

    void set_pair(uint32_t pair, uint8_t l, uint8_t r, uint8_t mask)
    {
        pixels[2 * pair] = l;
        pixels[2 * pair + 1] = r;
        masks[pair] = mask;
    }
    void fill(uint8_t colour, uint8_t mask)
    {
        pixels.assign(screen_bytes, colour);
        masks.assign(mask_bytes, mask);
    }
};

constexpr uint32_t pairs_per_line = screen_width / 2;
constexpr uint32_t band_pairs = band_pixels / 2;

} // namespace codec::test
