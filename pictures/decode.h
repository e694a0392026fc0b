// Picture files by their first bytes: PNG, GIF, BMP, MAG or Pi.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

DecodeResult decode_picture(std::span<const uint8_t> bytes);

} // namespace pictures
