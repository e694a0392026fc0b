// PIC pictures, the X68000's format that the PC-88VA, the FM TOWNS, the Macintosh and other
// machines of the period wrote too: 4 and 8-bit pictures with a palette, kept as colour
// numbers; 12 to 24-bit ones as true colour. A picture that gives its place (the generic
// header's position, or XY in a "/MM/" comment) is drawn there, as a MAG is.
#pragma once
#include <cstdint>
#include <span>

#include "pictures/picture.h"

namespace pictures {

bool is_pic(std::span<const uint8_t> bytes);
DecodeResult decode_pic(std::span<const uint8_t> bytes);

} // namespace pictures
