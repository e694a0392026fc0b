#include "codec/colour_ranking.h"

#include <algorithm>
#include <cstring>

namespace codec {

void ColourRanking::reset()
{
    for (int c = 0; c < 256; ++c) {
        colour_count[c] = 0;
        rank_order[c] = uint16_t(c);
        colour_rank[c] = uint16_t(c);
        colour_class[c] = raw_colour;
    }
}

void ColourRanking::count_band(const uint8_t* pixels, const uint8_t* masks, uint32_t band_length)
{
    // Four tables break the chain of increments to one counter on flat pictures.
    uint32_t counts[4][256] = {};
    const uint32_t pairs = band_length / 2;
    uint32_t i = 0;
    for (; i + 8 <= pairs; i += 8) {
        uint64_t eight_masks;
        std::memcpy(&eight_masks, masks + i, 8);
        if (eight_masks == 0) {
            const uint8_t* p = pixels + 2 * i;
            uint64_t first, second;
            std::memcpy(&first, p, 8);
            std::memcpy(&second, p + 8, 8);
            if (first == second && first == p[0] * 0x0101010101010101ull) {
                counts[0][p[0]] += 16;  // sixteen pixels of one colour
                continue;
            }
            for (int j = 0; j < 16; j += 4) {
                ++counts[0][p[j]];
                ++counts[1][p[j + 1]];
                ++counts[2][p[j + 2]];
                ++counts[3][p[j + 3]];
            }
            continue;
        }
        for (uint32_t k = i; k < i + 8; ++k) {
            if (masks[k] == 0) {
                ++counts[k & 1][pixels[2 * k]];
                ++counts[2 + (k & 1)][pixels[2 * k + 1]];
            }
        }
    }
    for (; i < pairs; ++i) {
        if (masks[i] == 0) {
            ++counts[0][pixels[2 * i]];
            ++counts[1][pixels[2 * i + 1]];
        }
    }
    for (int c = 0; c < 256; ++c)
        colour_count[c] += counts[0][c] + counts[1][c] + counts[2][c] + counts[3][c];
}

void ColourRanking::rank()
{
    // Unique keys (count, then the reversed colour number) make a plain sort stable.
    uint64_t keys[256];
    for (int c = 0; c < 256; ++c)
        keys[c] = uint64_t(colour_count[c]) << 8 | uint64_t(255 - c);
    std::sort(keys, keys + 256, [](uint64_t a, uint64_t b) { return a > b; });
    for (int j = 0; j < 256; ++j)
        rank_order[j] = uint16_t(255 - (keys[j] & 0xFF));
    assign_table();
}

void ColourRanking::assign_table()
{
    for (int j = 0; j < colour_table_size; ++j) {
        colour_rank[rank_order[j]] = uint16_t(j);
        colour_class[rank_order[j]] = uint8_t(j / 16);
    }
}

void ColourRanking::colour_table(uint8_t (&table)[colour_table_size]) const
{
    for (int j = 0; j < colour_table_size; ++j)
        table[j] = uint8_t(rank_order[j]);
}

} // namespace codec
