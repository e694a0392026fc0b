// MAKI01 pictures (MAKI01A and MAKI01B), the PC-98 paint programs' format before MAG: 640 x 400
// dots of 16 colours, drawn at the top left like a 16-colour MAG.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

bool is_maki(std::span<const uint8_t> bytes);
DecodeResult decode_maki(std::span<const uint8_t> bytes);

} // namespace pictures
