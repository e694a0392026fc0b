#include "codec/band_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace codec {
namespace {

constexpr uint32_t two_lines = 2 * screen_width;

// Table colours 10 to 41: 10 to 25 low (nibble c - 10), 26 to 41 high (nibble c - 26).
ColourRanking ranking_10_to_41()
{
    ColourRanking ranking;
    ranking.reset();
    for (int j = 0; j < colour_table_size; ++j)
        ranking.rank_order[j] = uint16_t(10 + j);
    ranking.assign_table();
    return ranking;
}

constexpr uint8_t a = 10, b = 11, c12 = 12, c13 = 13;  // low, nibbles 0 to 3
constexpr uint8_t h = 30;                              // high, nibble 4
constexpr uint8_t raw = 200, raw2 = 201;

struct TestBand {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(two_lines, 0);
    std::vector<uint8_t> masks = std::vector<uint8_t>(two_lines / 2, none_drawn);

    void set(uint32_t pair, uint8_t l, uint8_t r, uint8_t mask)
    {
        pixels[2 * pair] = l;
        pixels[2 * pair + 1] = r;
        masks[pair] = mask;
    }
    std::vector<uint8_t> encode(const ColourRanking& ranking) const
    {
        std::vector<uint8_t> output(output_block_bytes);
        StreamWriter writer(output.data());
        BandEncoder encoder;
        EXPECT_TRUE(encoder.encode(Band{pixels.data(), masks.data(), uint32_t(pixels.size())},
                                   ranking, writer));
        output.resize(writer.encoded_length());
        return output;
    }
};

struct NeighbourCase {
    const char* name;
    bool upper;  // the current pair one line below the neighbour, else just right of it
    uint8_t nl, nr, neighbour_mask, l, r;
    std::vector<uint8_t> expected;  // the band's bytes
};

// The skip from pair 1 to pair 320 in the upper cases: 319 pairs = 638 pixels.
#define SKIP_319 0xF4, 0x7E, 0x02

const NeighbourCase neighbour_cases[] = {
    {"form0", false, a, b, 0, a, a, {0xEE, 0x10, 0xD0, 0xFF}},
    {"form1", false, a, b, 0, b, b, {0xEE, 0x10, 0xD1, 0xFF}},
    {"form2", false, a, b, 0, b, a, {0xEE, 0x10, 0xD2, 0xFF}},
    {"form3", false, a, b, 0, a, c12, {0xEE, 0x10, 0xD3, 0x02, 0xFF}},
    {"form4", false, a, b, 0, a, h, {0xEE, 0x10, 0xD4, 0x04, 0xFF}},
    {"form5", false, a, b, 0, a, raw, {0xEE, 0x10, 0xD5, 0xC8, 0xFF}},
    {"form6", false, a, b, 0, b, c12, {0xEE, 0x10, 0xD6, 0x02, 0xFF}},
    {"form7", false, a, b, 0, b, h, {0xEE, 0x10, 0xD7, 0x04, 0xFF}},
    {"form8", false, a, b, 0, b, raw, {0xEE, 0x10, 0xD8, 0xC8, 0xFF}},
    {"form9", false, a, b, 0, c12, b, {0xEE, 0x10, 0xD9, 0x02, 0xFF}},
    {"form10", false, a, b, 0, h, b, {0xEE, 0x10, 0xDA, 0x04, 0xFF}},
    {"form11", false, a, b, 0, raw, b, {0xEE, 0x10, 0xDB, 0xC8, 0xFF}},
    {"form12", false, a, b, 0, c12, a, {0xEE, 0x10, 0xDC, 0x02, 0xFF}},
    {"form13", false, a, b, 0, h, a, {0xEE, 0x10, 0xDD, 0x04, 0xFF}},
    {"form14", false, a, b, 0, raw, a, {0xEE, 0x10, 0xDE, 0xC8, 0xFF}},
    {"no form: literal", false, a, b, 0, c12, c13, {0xEE, 0x10, 0xEE, 0x32, 0xFF}},
    {"literal high low", false, a, b, 0, h, c13, {0xEE, 0x10, 0xEF, 0x34, 0xFF}},
    {"literal low high", false, a, b, 0, c13, h, {0xEE, 0x10, 0xF0, 0x43, 0xFF}},
    {"literal raw", false, a, b, 0, c12, raw, {0xEE, 0x10, 0xF2, c12, raw, 0xFF}},
    {"equal pair is a copy", false, a, b, 0, a, b, {0xEE, 0x10, 0x00, 0xFF}},
    {"raw neighbour", false, raw, raw2, 0, raw2, c12, {0xF2, raw, raw2, 0xD6, 0x02, 0xFF}},
    // Right pixel of the neighbour not drawn: only the forms naming NL, and no copy.
    {"mask 2, form0", false, a, b, 2, a, a, {0xF5, 0x00, 0xD0, 0xFF}},
    {"mask 2, form3", false, a, b, 2, a, c12, {0xF5, 0x20, 0xD3, 0xFF}},
    {"mask 2, equal pair", false, a, b, 2, a, b, {0xF5, 0x10, 0xD3, 0xFF}},
    {"mask 2, form12", false, a, b, 2, c12, a, {0xF5, 0x20, 0xDC, 0xFF}},
    {"mask 2, form14", false, a, b, 2, raw, a, {0xF5, 0x00, 0xDE, 0xC8, 0xFF}},
    {"mask 2, NR unusable", false, a, b, 2, b, b, {0xF5, 0x10, 0xFB, 0xFF}},
    // Left pixel of the neighbour not drawn.
    {"mask 1, form1", false, a, b, 1, b, b, {0xF8, 0x01, 0xD1, 0xFF}},
    {"mask 1, form6", false, a, b, 1, b, a, {0xF8, 0x01, 0xD6, 0xFF}},
    {"mask 1, NL unusable", false, a, b, 1, a, a, {0xF8, 0x01, 0xFB, 0xFF}},
    {"mask 1, high neighbour", false, a, h, 1, c12, h, {0xF9, 0x24, 0xD9, 0xFF}},
    // One line below: the left neighbour is not drawn, so the upper one is tried.
    {"upper form2", true, a, b, 0, b, a, {0xEE, 0x10, SKIP_319, 0xE1, 0xFF}},
    {"upper form4", true, a, b, 0, a, h, {0xEE, 0x10, SKIP_319, 0xE3, 0x04, 0xFF}},
    {"upper form14", true, a, b, 0, raw, a, {0xEE, 0x10, SKIP_319, 0xED, 0xC8, 0xFF}},
    {"upper equal pair is a copy", true, a, b, 0, a, b, {0xEE, 0x10, SKIP_319, 0x4E, 0xFF}},
    {"upper mask 2, form0", true, a, b, 2, a, a, {0xF5, 0x00, SKIP_319, 0xDF, 0xFF}},
    {"upper twin", true, a, b, 2, h, h, {0xF5, 0x40, SKIP_319, 0xFC, 0xFF}},
};

TEST(BandEncoder, NeighbourFormsTwinsAndLiterals)
{
    const ColourRanking ranking = ranking_10_to_41();
    for (const NeighbourCase& c : neighbour_cases) {
        TestBand band;
        band.set(0, c.nl, c.nr, c.neighbour_mask);
        band.set(c.upper ? 320 : 1, c.l, c.r, both_drawn);
        EXPECT_EQ(band.encode(ranking), c.expected) << c.name;
    }
}

TEST(BandEncoder, ClassifyNeighbourTakesTheFirstTestThatHolds)
{
    const ColourRanking ranking = ranking_10_to_41();
    const uint8_t* classes = ranking.colour_class;
    // (a, a) against (a, a): tests 1 and 2 both hold, test 1 decides.
    EXPECT_EQ(classify_neighbour(a, a, a, a, 0, classes).form, 0);
    // (b, a) against (a, b): form 2, not group 1 or 3.
    EXPECT_EQ(classify_neighbour(b, a, a, b, 0, classes).form, 2);
    // Both neighbour pixels hidden: nothing.
    EXPECT_EQ(classify_neighbour(a, b, a, b, 3, classes).form, no_form);
    const NeighbourForm group3 = classify_neighbour(h, a, a, b, 0, classes);
    EXPECT_EQ(group3.form, 13);
    EXPECT_EQ(group3.colour, h);
}

// Line 0 is one colour; line 1 starts with another and then four pairs of the first. At pair
// 321 distances 16, 638 .. 642 all copy 4 pairs: the lowest candidate, distance 16, wins.
TEST(BandEncoder, EqualRunsGoToTheLowestCandidate)
{
    TestBand band;
    for (uint32_t i = 0; i < 320; ++i)
        band.set(i, a, a, both_drawn);
    band.set(320, b, b, both_drawn);
    for (uint32_t i = 321; i <= 324; ++i)
        band.set(i, a, a, both_drawn);
    // twin_low 0 (its nibble byte later takes b's nibble), copy 319 pairs at distance 2
    // (0x0A, byte 139), twin_low 1, copy 4 pairs at distance 16 (13 x 3 + 3).
    const std::vector<uint8_t> expected = {0xFB, 0x10, 0x0A, 0x8B, 0xFB, 0x2A, 0xFF};
    EXPECT_EQ(band.encode(ranking_10_to_41()), expected);
}

// Pairs 0-7 and 9-20 of one colour, pair 8 not drawn. At pair 9 no copy may read pair 8,
// so distance 16 (7 pairs, from pairs 1-7) beats distances 4 (1) and 8 (3).
TEST(BandEncoder, LongestRunWinsAndNoCopyReadsAnUndrawnPair)
{
    TestBand band;
    for (uint32_t i = 0; i <= 20; ++i)
        band.set(i, a, a, i == 8 ? none_drawn : both_drawn);
    const std::vector<uint8_t> expected = {0xFB, 0x00, 0x06, 0xF3, 0x01, 0x2D, 0x04, 0xFF};
    EXPECT_EQ(band.encode(ranking_10_to_41()), expected);
}

// The rule for one candidate, word for word: pairs from p while the pixels match d back,
// the pair is fully drawn and so is every pair a source pixel lies in.
uint32_t naive_run(const TestBand& band, uint32_t p, uint32_t d)
{
    if (p < d)
        return 0;
    uint32_t n = 0;
    const auto& px = band.pixels;
    const auto& m = band.masks;
    for (uint32_t q = p; q < px.size(); q += 2, ++n) {
        if (px[q] != px[q - d] || px[q + 1] != px[q - d + 1] || m[q / 2] != 0 ||
            m[(q - d) / 2] != 0 || ((d & 1) && m[(q - d + 1) / 2] != 0))
            break;
    }
    return n;
}

TEST(BandEncoder, MeasureRunAgreesWithThePairByPairRule)
{
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        TestBand band;
        const int colours = round < 2 ? 2 : 1;
        const int hole_per_mille = round % 2 ? 5 : 100;
        band.pixels.assign(16 * screen_width, 0);
        band.masks.assign(8 * screen_width, 0);
        for (auto& pixel : band.pixels)
            pixel = uint8_t(random() % colours);
        for (auto& mask : band.masks)
            mask = random() % 1000 < uint32_t(hole_per_mille) ? uint8_t(random() % 4) : 0;
        BandEncoder encoder;
        encoder.prepare(Band{band.pixels.data(), band.masks.data(), uint32_t(band.pixels.size())});
        for (uint32_t p = 0; p < band.pixels.size(); p += 2 * (1 + random() % 23)) {
            for (uint32_t d : copy_distance)
                ASSERT_EQ(encoder.measure_run(p, d), naive_run(band, p, d)) << p << " " << d;
        }
    }
}

} // namespace
} // namespace codec
