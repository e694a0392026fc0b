// A graphics pack's palettes: the colours before any palette record, the entries a palette
// record sets, and its picture as RGBA, a swatch of 16 x 16 cells.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tovdump/pack_reader.h"

namespace tovdump {

// Red, green, blue of the 256 entries.
using PackPalette = std::array<std::array<uint8_t, 3>, 256>;

// Calls visit(entry, colour) for each entry a palette record sets, in order, from
// palette_offset / 3 on; past entry 255 they wrap to 0, as the palette registers' entry numbers do.
template <class Visit>
void for_each_palette_entry(const PackRecord& record, Visit visit)
{
    const int first = record.palette_offset / 3;
    for (size_t j = 0; j + 2 < record.palette_bytes.size(); j += 3)
        visit((first + int(j / 3)) % 256,
              std::array<uint8_t, 3>{record.palette_bytes[j], record.palette_bytes[j + 1], record.palette_bytes[j + 2]});
}

// The entries a palette record sets, first and last as they wrap: "entries 250-3", or
// "no entries".
std::string palette_entries_text(const PackRecord& record);

// Entry i grey level i: the colours before any palette record.
PackPalette grey_ramp();
// The entries a palette record sets, as for_each_palette_entry gives them.
void apply_palette_record(const PackRecord& record, PackPalette& palette);

constexpr int swatch_cell = 16;
constexpr int swatch_side = 16 * swatch_cell;

// swatch_side x swatch_side x 4 bytes: entry e fills cell (e mod 16, e div 16); entries the
// record does not set are transparent.
std::vector<uint8_t> render_palette_swatch(const PackRecord& record);

} // namespace tovdump
