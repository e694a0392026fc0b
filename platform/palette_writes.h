// Which palette entries programs have written through the palette ports since the marks were
// last cleared: a facility of the emulated machine, not of the PC-98, with which the builder
// tells the entries a picture's loader defines from those it leaves as they were.
#pragma once
#include <array>

namespace pc98 {

std::array<bool, 256> written_palette_entries();
void clear_palette_writes();

} // namespace pc98
