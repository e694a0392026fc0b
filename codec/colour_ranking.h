// The colour ranking of the encoder: colours counted over the fully drawn pairs, the 32 most
// counted forming the stream's colour table (16 low, 16 high), every other colour raw.
#pragma once
#include <cstdint>

#include "codec/stream_writer.h"

namespace codec {

enum ColourClass : uint8_t { low_colour = 0, high_colour = 1, raw_colour = 2 };

struct ColourRanking {
    uint32_t colour_count[256];
    uint16_t rank_order[256];    // colour numbers, most counted first
    uint16_t colour_rank[256];   // index in the colour table, for the 32 table colours
    uint8_t colour_class[256];   // ColourClass

    // Step 1: nothing counted, every colour raw.
    void reset();
    // Counts the pixels of the pairs whose mask is 0.
    void count_band(const uint8_t* pixels, const uint8_t* masks, uint32_t band_length);
    // Sorts rank_order by count, largest first and stably, then assigns the table.
    void rank();
    // Makes the first 32 entries of rank_order the table colours.
    void assign_table();

    void colour_table(uint8_t (&table)[colour_table_size]) const;

    // The 4-bit operand of a low or high colour.
    uint8_t nibble(uint8_t colour) const { return uint8_t(colour_rank[colour] & 0x0F); }
};

} // namespace codec
