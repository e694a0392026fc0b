// Uncompressed BMP files of indexed or true-colour pixels, for the bundled example pictures
// and for test fixtures.
#pragma once
#include <cstdint>
#include <vector>

#include "pictures/picture.h"

namespace pictures {

// An uncompressed BMP: 8 bits with `palette` when it is not empty (one colour number per
// pixel), else 24 bits (red, green, blue per pixel). Bottom-up unless `top_down`.
std::vector<uint8_t> encode_bmp(int width, int height, const std::vector<uint8_t>& pixels,
                                const std::vector<Rgb>& palette, bool top_down = false);

} // namespace pictures
