/*
 * Checks how one-byte masks of pixel pairs are made and then cut to a rectangle. In a mask, the
 * value 1 hides the left pixel and 2 the right, so 3 hides both. Two tests build masks from
 * pixels, by a transparent colour or by comparing two pictures. The other two cut an already
 * filled buffer in place, so the bits it held before must survive the cut.
 */
#include "codec/pair_masks.h"

#include <gtest/gtest.h>

#include <vector>

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int pairs_per_line = screen_width / 2;
constexpr uint32_t all_masks = 5 * 32768;

TEST(PairMasks, TransparentColourHidesEachPixelOnItsOwn)
{
    const uint8_t t = 42;
    const Bytes pixels = {t, 5, 5, t, t, t, 5, 6, 0, 0};
    Bytes masks(5, 0xCC);
    mask_transparent(pixels.data(), masks.data(), 5, t);
    EXPECT_EQ(masks, (Bytes{1, 2, 3, 0, 0}));
}

TEST(PairMasks, DifferenceDrawsAChangedPairWhole)
{
    const Bytes first = {1, 2, 3, 4, 5, 6, 7, 8};
    // Pair 1 differs only in its right pixel (4 against 9), yet its mask must be 0 and not 1.
    const Bytes second = {1, 2, 3, 9, 0, 0, 7, 8};
    Bytes masks(4, 0xCC);
    mask_difference(second.data(), first.data(), masks.data(), 4);
    EXPECT_EQ(masks, (Bytes{3, 0, 0, 3}));
}

struct RectangleCase {
    const char* name;
    ScreenRect rect;
    Bytes captured;  // masks of pairs 0.. of every line before the cut (the rest 0)
    Bytes line;      // expected masks of pairs 0.. of the lines inside; the rest 3 when the
                     // rectangle ends before them, else 0
};

TEST(PairMasks, RectangleCutsEveryLine)
{
    // Pixel x lies in pair x / 2: a rectangle starting at x 5 begins with the right pixel of pair
    // 2, whose left pixel therefore gets bit 1.
    const RectangleCase cases[] = {
        {"one pixel (5, 10)", {5, 10, 5, 10}, {}, {3, 3, 1, 3}},
        {"x 4 to 7 keeps pairs 2 and 3", {4, 10, 7, 10}, {0, 0, 2, 1, 0}, {3, 3, 2, 1, 3}},
        {"x 4 to 4", {4, 10, 4, 10}, {}, {3, 3, 2, 3}},
        {"x 3 to 4", {3, 10, 4, 10}, {}, {3, 1, 2, 3}},
        {"edge bit added to a transparent pixel", {5, 10, 6, 10}, {0, 0, 2, 1}, {3, 3, 3, 3, 3}},
        {"transparent pixel beside a one-pixel rectangle", {5, 10, 5, 10}, {0, 0, 2}, {3, 3, 3, 3}},
    };
    for (const RectangleCase& c : cases) {
        Bytes masks(all_masks, 0xAA);  // after the 480 lines: not touched
        for (int y = 0; y < screen_height; ++y) {
            std::fill_n(masks.begin() + y * pairs_per_line, pairs_per_line, 0);
            std::copy(c.captured.begin(), c.captured.end(), masks.begin() + y * pairs_per_line);
        }
        apply_rectangle(masks.data(), c.rect);
        for (int y = 0; y < screen_height; ++y) {
            const bool inside = y >= c.rect.y1 && y <= c.rect.y2;
            const Bytes line(masks.begin() + y * pairs_per_line, masks.begin() + (y + 1) * pairs_per_line);
            // Lines above and below the rectangle, and pairs beyond those the case lists, must
            // come out as 3.
            Bytes expected(pairs_per_line, none_drawn);
            if (inside)
                std::copy(c.line.begin(), c.line.end(), expected.begin());
            ASSERT_EQ(line, expected) << c.name << " line " << y;
        }
        EXPECT_EQ(masks[screen_height * pairs_per_line], 0xAA) << c.name;
        EXPECT_EQ(masks.back(), 0xAA) << c.name;
    }
}

TEST(PairMasks, WholeScreenKeepsTheCapture)
{
    Bytes masks(all_masks, 0);
    masks[100] = 2;
    masks[screen_height * pairs_per_line - 1] = 1;
    // Both corners are inclusive: 639 is the right pixel of the last pair, so no edge bit is
    // added.
    apply_rectangle(masks.data(), ScreenRect{0, 0, 639, 479});
    Bytes expected(all_masks, 0);
    expected[100] = 2;
    expected[screen_height * pairs_per_line - 1] = 1;
    EXPECT_EQ(masks, expected);
}

} // namespace
} // namespace codec
