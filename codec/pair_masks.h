// Building the PairMask bytes from captured pixels, and cutting them to the rectangle.
#pragma once
#include <cstdint>

#include "codec/geometry.h"

namespace codec {

// Each pixel equal to `colour` is marked not drawn.
void mask_transparent(const uint8_t* pixels, uint8_t* masks, uint32_t pairs, uint8_t colour);

// 3 where the pair equals the first picture's pair, else 0: a pair with one changed pixel is
// drawn whole.
void mask_difference(const uint8_t* pixels, const uint8_t* first, uint8_t* masks, uint32_t pairs);

// `masks` holds the masks of the picture's 480 lines: outside the rectangle every pair becomes
// 3; the pairs that hold one of its edge columns and one outside column get that outer pixel's
// bit added; inside, the masks are kept.
void apply_rectangle(uint8_t* masks, const ScreenRect& rect);

} // namespace codec
