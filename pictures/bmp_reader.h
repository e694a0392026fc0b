// BMP pictures: 1, 4 and 8 bits with their palette (colour numbers kept), uncompressed or (4 and
// 8 bits) RLE-compressed; 16, 24 and 32 bits true colour, with bit-field masks or without;
// bottom-up and top-down; and the OS/2 1.x pictures of the 12-byte core header (1, 4, 8 and 24
// bits, uncompressed). A 32-bit picture whose fourth bytes are not all zero carries alpha, and
// alpha 0 is transparent there.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

bool is_bmp(std::span<const uint8_t> bytes);
DecodeResult decode_bmp(std::span<const uint8_t> bytes);

} // namespace pictures
