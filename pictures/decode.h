// Picture files by their first bytes: PNG, GIF, BMP, MAG, MAKI01, Pi or PIC.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

// Far more than any picture that fits the screen needs (a 640 x 480 PNG of 16-bit RGBA
// stored uncompressed is 2.5 MB), small enough to keep a wrong name harmless: readers refuse
// a larger file before they read it.
constexpr uint32_t max_picture_file_bytes = 64u << 20;

DecodeResult decode_picture(std::span<const uint8_t> bytes);

} // namespace pictures
