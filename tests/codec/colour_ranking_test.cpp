#include "codec/colour_ranking.h"

#include <gtest/gtest.h>

#include <vector>

namespace codec {
namespace {

std::vector<uint8_t> table_of(const ColourRanking& ranking)
{
    uint8_t table[colour_table_size];
    ranking.colour_table(table);
    return {table, table + colour_table_size};
}

ColourRanking ranked(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& masks)
{
    ColourRanking ranking;
    ranking.reset();
    ranking.count_band(pixels.data(), masks.data(), uint32_t(pixels.size()));
    ranking.rank();
    return ranking;
}

TEST(ColourRanking, MostCountedFirstThenUncountedInColourOrder)
{
    // Colours 7 and 3 only, 3 more often: 3 pixels of 3, 1 pixel of 7 in fully drawn pairs.
    const std::vector<uint8_t> pixels = {3, 3, 7, 3};
    const std::vector<uint8_t> masks = {0, 0};
    const ColourRanking ranking = ranked(pixels, masks);
    std::vector<uint8_t> expected = {3, 7, 0, 1, 2, 4, 5, 6};
    for (int c = 8; c < 32; ++c)
        expected.push_back(uint8_t(c));
    EXPECT_EQ(table_of(ranking), expected);
    EXPECT_EQ(ranking.colour_count[3], 3u);
    EXPECT_EQ(ranking.colour_count[7], 1u);
    EXPECT_EQ(ranking.colour_rank[7], 1);
    EXPECT_EQ(ranking.colour_rank[8], 8);
    // Ranks 0 to 15 are low, 16 to 31 high, the rest raw.
    EXPECT_EQ(ranking.colour_class[3], low_colour);
    EXPECT_EQ(ranking.colour_class[15], low_colour);   // rank 15
    EXPECT_EQ(ranking.colour_class[16], high_colour);  // rank 16
    EXPECT_EQ(ranking.colour_class[31], high_colour);
    EXPECT_EQ(ranking.colour_class[32], raw_colour);
    EXPECT_EQ(ranking.nibble(15), 15);
    EXPECT_EQ(ranking.nibble(16), 0);
}

TEST(ColourRanking, OnlyFullyDrawnPairsCount)
{
    // 200 fills a fully drawn pair; 100 stands in half-drawn pairs many times over.
    const std::vector<uint8_t> pixels = {200, 200, 100, 100, 100, 100, 100, 100};
    const std::vector<uint8_t> masks = {0, 1, 2, 3};
    const ColourRanking ranking = ranked(pixels, masks);
    EXPECT_EQ(ranking.rank_order[0], 200);
    EXPECT_EQ(ranking.colour_count[100], 0u);
    EXPECT_EQ(ranking.colour_class[100], raw_colour);
}

TEST(ColourRanking, EqualCountsKeepColourOrderAcrossBands)
{
    // Two bands: 250 and 40 twice each, 90 four times; counts add up over the bands.
    ColourRanking ranking;
    ranking.reset();
    const std::vector<uint8_t> band_a = {250, 250, 90, 90};
    const std::vector<uint8_t> band_b = {90, 90, 40, 40};
    const std::vector<uint8_t> masks = {0, 0};
    ranking.count_band(band_a.data(), masks.data(), 4);
    ranking.count_band(band_b.data(), masks.data(), 4);
    ranking.rank();
    const std::vector<uint8_t> table = table_of(ranking);
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 5),
              (std::vector<uint8_t>{90, 40, 250, 0, 1}));
}

TEST(ColourRanking, ManyColoursLeaveTheLeastCountedRaw)
{
    // Colour c appears c + 1 times in fully drawn pairs for c = 0 .. 39 (odd totals padded
    // with colour 255 once per colour; 255 then counts 20 and ranks among them).
    std::vector<uint8_t> pixels;
    for (int c = 0; c < 40; ++c) {
        for (int k = 0; k <= c; ++k)
            pixels.push_back(uint8_t(c));
        if (pixels.size() % 2)
            pixels.push_back(255);
    }
    const std::vector<uint8_t> masks(pixels.size() / 2, 0);
    const ColourRanking ranking = ranked(pixels, masks);
    // Counts: 39 -> 40, ..., 19 -> 20 and 255 -> 20 (255 after 19), ..., 9 -> 10.
    std::vector<uint8_t> expected;
    for (int c = 39; c >= 19; --c)
        expected.push_back(uint8_t(c));
    expected.push_back(255);
    for (int c = 18; c >= 9; --c)
        expected.push_back(uint8_t(c));
    EXPECT_EQ(table_of(ranking), expected);
    EXPECT_EQ(ranking.colour_class[8], raw_colour);
    EXPECT_EQ(ranking.colour_class[24], low_colour);   // rank 15
    EXPECT_EQ(ranking.colour_class[23], high_colour);  // rank 16
    EXPECT_EQ(ranking.colour_class[255], high_colour);
}

} // namespace
} // namespace codec
