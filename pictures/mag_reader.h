// MAG pictures (MAKI02), the format of the PC-98's paint programs: 16 or 256 colours, drawn at
// the rectangle the header gives, 200-line pictures with every line shown twice.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

bool is_mag(std::span<const uint8_t> bytes);
DecodeResult decode_mag(std::span<const uint8_t> bytes);

} // namespace pictures
