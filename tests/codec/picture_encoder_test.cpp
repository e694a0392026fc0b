#include "codec/picture_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/codec/picture.h"

namespace codec {
namespace {

using test::band_pairs;
using test::pairs_per_line;
using test::Picture;
using Bytes = std::vector<uint8_t>;

std::optional<Bytes> encode(const Picture& picture)
{
    Bytes output(0x10000);
    const auto length = encode_picture(picture.pixels.data(), picture.masks.data(), output.data());
    if (!length)
        return std::nullopt;
    output.resize(*length);
    return output;
}

// The table when `first` colours were counted in this order and nothing else: they, then the
// uncounted colours in increasing order.
Bytes table_after(std::initializer_list<uint8_t> first)
{
    Bytes table(first);
    for (int c = 0; table.size() < 32; ++c) {
        if (std::find(first.begin(), first.end(), c) == first.end())
            table.push_back(uint8_t(c));
    }
    return table;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PictureEncoder, NothingDrawnIsTheTableAndFiveBandEnds)
{
    const Picture picture;  // every mask 3
    const Bytes expected = table_after({}) + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(encode(picture), expected);
}

// Each band: twin_low of entry 0, then one copy at distance 2 of all its other pairs.
TEST(PictureEncoder, OneColourDrawnEverywhere)
{
    Picture picture;
    picture.fill(77, both_drawn);
    const Bytes band = {0xFB, 0x00, 0x0C, 0xFF, 0x7C, 0xFF};       // 31999 pairs
    const Bytes last_band = {0xFB, 0x00, 0x0C, 0xFF, 0x63, 0xFF};  // 25599 pairs
    const auto stream = encode(picture);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), 62u);
    EXPECT_EQ(*stream, table_after({77}) + band + band + band + band + last_band);
}

// 255 pairs not drawn are one skip_short, 256 one skip_long of 512 pixels, and the stretch
// that reaches the band's end no item at all.
TEST(PictureEncoder, SkipsShortLongAndToTheBandEnd)
{
    Picture picture;
    for (uint32_t pair : {0u, 256u, 513u})
        picture.set_pair(pair, 5, 5, both_drawn);
    // The twins' nibbles (entry 0): the first two share the byte after the first FB.
    const Bytes band0 = {0xFB, 0x00, 0xF3, 0xFF, 0xFB, 0xF4, 0x00, 0x02, 0xFB, 0x00, 0xFF};
    const Bytes expected = table_after({5}) + band0 + Bytes{0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(encode(picture), expected);
}

// Every line holds the pairs (i mod 16, i mod 16). Line 0 is drawn, and in line 1 (and on
// into line 2) the first `run` pairs: they are one copy from 640 back, candidate 6, base 0x4E.
TEST(PictureEncoder, CopyRunsAtDistance640)
{
    struct Case {
        uint32_t run;
        Bytes item;
    };
    const Case cases[] = {
        {1, {0x4E}},         {8, {0x55}},         {9, {0x56, 0x00}},  {10, {0x57, 0x00}},
        {39, {0x56, 0x0F}},  {40, {0x57, 0x0F}},  {41, {0x58, 0x00}}, {42, {0x59, 0x00}},
        {320, {0x59, 0x8B}}, {551, {0x58, 0xFF}}, {552, {0x59, 0xFF}}, {553, {0x5A, 0x29, 0x02}},
    };
    // Line 0: one twin_low per pair, nibble i mod 16, two nibbles to a byte.
    Bytes line0;
    for (uint32_t i = 0; i < pairs_per_line; i += 2)
        line0 = line0 + Bytes{0xFB, uint8_t((i + 1) % 16 << 4 | i % 16), 0xFB};
    for (const Case& c : cases) {
        Picture picture;
        for (uint32_t pair = 0; pair < 3 * pairs_per_line; ++pair) {
            const uint8_t colour = uint8_t(pair % pairs_per_line % 16);
            const bool drawn = pair < pairs_per_line + c.run;
            picture.set_pair(pair, colour, colour, drawn ? both_drawn : none_drawn);
        }
        // Colours 0 to 15 are counted, the lower ones never less often: the table is 0 to 31.
        const Bytes expected = table_after({}) + line0 + c.item + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        EXPECT_EQ(encode(picture), expected) << c.run;
    }
}

// Left-drawn pairs of the raw colour 200 (nothing is counted) cost F7 C8 each: 32748 of them
// make the stream 32 + 64000 + 1 + 1496 + 1 + 3 = 65533 bytes.
Picture left_drawn_pairs(uint32_t raw_pairs, uint32_t low_pairs)
{
    Picture picture;
    for (uint32_t pair = 0; pair < raw_pairs; ++pair)
        picture.set_pair(pair, 200, 0, right_hidden);
    for (uint32_t pair = raw_pairs; pair < raw_pairs + low_pairs; ++pair)
        picture.set_pair(pair, 5, 0, right_hidden);
    return picture;
}

TEST(PictureEncoder, LongestStreamIs65533Bytes)
{
    const auto longest = encode(left_drawn_pairs(32748, 0));
    ASSERT_TRUE(longest);
    ASSERT_EQ(longest->size(), 65533u);
    EXPECT_EQ(Bytes(longest->begin() + 32, longest->begin() + 36), (Bytes{0xF7, 0xC8, 0xF7, 0xC8}));
    EXPECT_EQ((*longest)[32 + 64000], 0xFF);
    EXPECT_EQ(Bytes(longest->end() - 6, longest->end()), (Bytes{0xF7, 0xC8, 0xFF, 0xFF, 0xFF, 0xFF}));

    // One byte more, from the last band_end: 32747 raw pairs and two left_low sharing a nibble.
    EXPECT_FALSE(encode(left_drawn_pairs(32747, 2)));
    // Two bytes more, from an item.
    EXPECT_FALSE(encode(left_drawn_pairs(32749, 0)));
}

TEST(PictureEncoder, NoiseDoesNotFit)
{
    Picture picture;
    std::mt19937 random(1);
    for (auto& pixel : picture.pixels)
        pixel = uint8_t(random());
    picture.masks.assign(mask_bytes, both_drawn);
    EXPECT_FALSE(encode(picture));
}

// The colour ranking counts over all bands: a colour frequent in band 4 only heads the table.
TEST(PictureEncoder, RankingSpansAllBands)
{
    Picture picture;
    for (uint32_t pair = 4 * band_pairs; pair < 4 * band_pairs + 3; ++pair)
        picture.set_pair(pair, 200, 200, both_drawn);
    picture.set_pair(0, 9, 9, both_drawn);
    const auto stream = encode(picture);
    ASSERT_TRUE(stream);
    EXPECT_EQ(Bytes(stream->begin(), stream->begin() + 32), table_after({200, 9}));
    // Band 0: twin_low entry 1. Band 4: twin_low entry 0, copy 2 pairs from 2 back.
    EXPECT_EQ(Bytes(stream->begin() + 32, stream->end()),
              (Bytes{0xFB, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0x00, 0x01, 0xFF}));
}

} // namespace
} // namespace codec
