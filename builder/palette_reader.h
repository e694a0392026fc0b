// Reading palette entries from the 256-colour palette registers.
#pragma once
#include <cstdint>

#include "builder/palette_checks.h"

namespace builder {

// Entries first, first + 1, ... (wrapping at 256) as red, green, blue into palette_bytes.
// `count` is at most 256.
void read_palette(int16_t first, int16_t count);
// All 256 entries, for the palette checks.
Palette read_palette_registers();

} // namespace builder
