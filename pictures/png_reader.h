// PNG pictures through libpng's low-level reader: indexed ones keep their colour numbers and
// palette exactly (1, 2, 4 and 8 bits, tRNS alphas of 0 make entries transparent); grey and
// true-colour ones become true colour, alpha 0 transparent.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

bool is_png(std::span<const uint8_t> bytes);
DecodeResult decode_png(std::span<const uint8_t> bytes);

} // namespace pictures
