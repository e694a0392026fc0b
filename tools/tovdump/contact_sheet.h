// One picture of a whole graphics pack: a cell for every record, in order, with a thumbnail
// (an image record's drawn pixels in the palette it is shown in, over a checkerboard where it
// draws nothing; a palette record as a swatch) and its number, kind, names and size, under the
// pack's title.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/tovdump/pack_reader.h"
#include "tools/tovdump/sheet_font.h"
#include "tools/tovdump/shown_palette.h"

namespace tovdump {

struct ContactSheet {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool all_text_shown = true;  // false: a character the font lacks was drawn as "?"
};

// `palettes`: one for each record (palettes_for_records).
ContactSheet contact_sheet(const GraphicsPack& pack, const std::vector<ShownPalette>& palettes, const SheetFont& font);

} // namespace tovdump
