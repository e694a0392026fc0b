// Pi pictures, the compact format PC-98 software shipped: 16 or 256 colours, drawn at the top
// left, a dot ratio of 2:1 shown with every line twice.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

bool is_pi(std::span<const uint8_t> bytes);
DecodeResult decode_pi(std::span<const uint8_t> bytes);

} // namespace pictures
