// GIF files of colour numbers, for the bundled example pictures and for test fixtures.
#pragma once
#include <cstdint>
#include <vector>

#include "pictures/picture.h"

namespace pictures {

struct GifPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // one colour number per pixel
    std::vector<Rgb> palette;     // up to 256 entries; padded to a power of two
    int transparent = -1;         // the transparent index of a graphics control block, -1: none
    bool interlaced = false;
};
std::vector<uint8_t> encode_gif(const GifPicture& picture);

} // namespace pictures
