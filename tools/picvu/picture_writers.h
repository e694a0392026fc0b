// GIF and BMP files of indexed or true-colour pixels, for the bundled example pictures and
// for test fixtures (PNG files come from tools/tovdump/png_writer.h).
#pragma once
#include <cstdint>
#include <vector>

#include "tools/picvu/picture.h"

namespace picvu {

struct GifPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // one colour number per pixel
    std::vector<Rgb> palette;     // up to 256 entries; padded to a power of two
    int transparent = -1;         // the transparent index of a graphics control block, -1: none
    bool interlaced = false;
};
std::vector<uint8_t> encode_gif(const GifPicture& picture);

// An uncompressed BMP: 8 bits with `palette` when it is not empty (one colour number per
// pixel), else 24 bits (red, green, blue per pixel). Bottom-up unless `top_down`.
std::vector<uint8_t> encode_bmp(int width, int height, const std::vector<uint8_t>& pixels,
                                const std::vector<Rgb>& palette, bool top_down = false);

} // namespace picvu
