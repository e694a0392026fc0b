// GIF pictures through giflib: the first image with its local colour map (else the global
// one), its colour numbers kept, the transparent index of a graphics control block before it.
// The picture is the logical screen; pixels outside the first image are transparent and have
// the background colour number.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

bool is_gif(std::span<const uint8_t> bytes);
DecodeResult decode_gif(std::span<const uint8_t> bytes);

} // namespace pictures
