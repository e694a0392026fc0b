#include "codec/pair_masks.h"

#include <cstring>

namespace codec {

void mask_transparent(const uint8_t* pixels, uint8_t* masks, uint32_t pairs, uint8_t colour)
{
    for (uint32_t i = 0; i < pairs; ++i) {
        masks[i] = uint8_t((pixels[2 * i] == colour ? left_hidden : 0) |
                           (pixels[2 * i + 1] == colour ? right_hidden : 0));
    }
}

void mask_difference(const uint8_t* pixels, const uint8_t* first, uint8_t* masks, uint32_t pairs)
{
    for (uint32_t i = 0; i < pairs; ++i) {
        const bool same = pixels[2 * i] == first[2 * i] && pixels[2 * i + 1] == first[2 * i + 1];
        masks[i] = same ? none_drawn : both_drawn;
    }
}

void apply_rectangle(uint8_t* masks, const ScreenRect& rect)
{
    constexpr int pairs_per_line = screen_width / 2;
    const int first_pair = rect.x1 / 2, last_pair = rect.x2 / 2;
    for (int y = 0; y < screen_height; ++y) {
        uint8_t* line = masks + y * pairs_per_line;
        if (y < rect.y1 || y > rect.y2) {
            std::memset(line, none_drawn, pairs_per_line);
            continue;
        }
        std::memset(line, none_drawn, first_pair);
        if (rect.x1 % 2 == 1)
            line[first_pair] |= left_hidden;
        if (rect.x2 % 2 == 0)
            line[last_pair] |= right_hidden;
        std::memset(line + last_pair + 1, none_drawn, pairs_per_line - 1 - last_pair);
    }
}

} // namespace codec
