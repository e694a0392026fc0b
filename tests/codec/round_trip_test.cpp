// Pictures encoded and read back: every drawn pixel comes back, every other one is left as the
// destination had it. The bytes are also checked against a plain transcription of the
// encoder's rules (a straight pair-by-pair run count and a simple sort), which shares no code
// with the encoder.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "codec/picture_encoder.h"
#include "codec/stream_reader.h"
#include "tests/codec/picture.h"

namespace codec {
namespace {

using test::Picture;
using Bytes = std::vector<uint8_t>;

// Works on one picture for one call of encode(), since the output is appended to and not cleared.
// It keeps references to the picture's vectors, so the picture must outlive it. Positions and
// distances are in pixels from the start of the current band, while run lengths are in pairs.
class ReferenceEncoder {
public:
    explicit ReferenceEncoder(const Picture& picture) : px_(picture.pixels), mask_(picture.masks) {}

    // Ranking comes first because the items of every band depend on the classes and ranks it sets.
    // The stream is the 32 table colours followed by the five bands.
    Bytes encode()
    {
        rank();
        for (int j = 0; j < 32; ++j)
            out_.push_back(uint8_t(order_[j]));
        for (int k = 0; k < 5; ++k)
            encode_band(k);
        return out_;
    }

private:
    // Distances back in pixels. The index matters as well as the value: candidate b owns the 13
    // codes from 13 * b, so 640 at index 6 starts at 78, which is 0x4E.
    static constexpr uint32_t distances[16] = {2,    4,    8,    16,   638,  639,  640,  641,
                                               642,  1278, 1279, 1280, 1281, 1282, 2560, 5120};

    // Counts the pixels of fully drawn pairs over the whole screen, sorts the colours by count and
    // classes the first 32. Only those 32 get a rank_ entry, so class_ must be checked for 2
    // before rank_ is read.
    void rank()
    {
        uint32_t count[256] = {};
        for (uint32_t j = 0; j < screen_bytes; ++j)
            if (mask_[j / 2] == 0)
                ++count[px_[j]];
        for (int c = 0; c < 256; ++c) {
            order_[c] = c;
            class_[c] = 2;
        }
        for (int i = 1; i < 256; ++i) {
            const int v = order_[i];
            int j = i;
            // The strict comparison keeps the sort stable: colours with equal counts stay in
            // increasing order, which decides their place in the table.
            while (j > 0 && count[order_[j - 1]] < count[v]) {
                order_[j] = order_[j - 1];
                --j;
            }
            order_[j] = v;
        }
        for (int j = 0; j < 32; ++j) {
            rank_[order_[j]] = j;
            // Ranks 0 to 15 give class 0 and 16 to 31 give class 1; the other colours keep class
            // 2.
            class_[order_[j]] = j / 16;
        }
    }

    // Two nibbles share a byte, the first in its low half: 3 then 5 gives 0x53. The byte stands
    // where the first nibble was written, and other items may follow it before the second fills
    // it. slot_ is an index because out_ may reallocate meanwhile.
    void nibble(int v)
    {
        if (!pending_) {
            slot_ = out_.size();
            out_.push_back(uint8_t(v));
            pending_ = true;
        } else {
            out_[slot_] = uint8_t(out_[slot_] | v << 4);
            pending_ = false;
        }
    }
    // Low byte first: 553 is 0x0229 and is written as 29 02.
    void word(uint32_t w)
    {
        out_.push_back(uint8_t(w));
        out_.push_back(uint8_t(w >> 8));
    }
    // The code goes out before the nibble, since a nibble may append a byte of its own. With low
    // code 0xF5, a colour of rank 20 has class 1 and gives 0xF6 and nibble 4.
    void colour(int low_code, int c)
    {
        out_.push_back(uint8_t(low_code + class_[c]));
        if (class_[c] == 2)
            out_.push_back(uint8_t(c));
        else
            nibble(rank_[c] - 16 * class_[c]);
    }

    uint8_t pixel(uint32_t p) const { return px_[base_ + p]; }
    uint8_t mask(uint32_t p) const { return mask_[(base_ + p) / 2]; }

    // Counts the pairs from p on that equal the pixels d back. The source may overlap the run
    // itself: with d = 2, one pair can be repeated to the end of the band.
    uint32_t measure(uint32_t p, uint32_t d) const
    {
        // The source would begin before the band, and a copy stays within its own band.
        if (p < d)
            return 0;
        uint32_t n = 0;
        for (uint32_t q = p; q < length_; q += 2, ++n) {
            // Target and source must be fully drawn. At an odd distance the source straddles two
            // pairs, so both masks count: with q = 640 and d = 639 it is pixels 1 and 2, in pairs
            // 0 and 1.
            if (pixel(q) != pixel(q - d) || pixel(q + 1) != pixel(q - d + 1) || mask(q) != 0 ||
                mask(q - d) != 0 || (d % 2 == 1 && mask(q - d + 1) != 0))
                break;
        }
        return n;
    }

    // The form and X, or 15.
    std::pair<int, int> classify(int l, int r, int nl, int nr, int m) const
    {
        // The first match wins, so the order of the tests fixes the bytes. Only the neighbour
        // pixels a form uses need to be drawn. From form 3 on, one pixel is taken from the
        // neighbour and the class of the other, X, is added: three forms per case.
        const bool dl = !(m & 1), dr = !(m & 2);
        if (l == nl && r == nl && dl) return {0, 0};
        if (l == nr && r == nr && dr) return {1, 0};
        if (l == nr && r == nl && dl && dr) return {2, 0};
        if (l == nl && dl) return {3 + class_[r], r};
        if (l == nr && dr) return {6 + class_[r], r};
        if (r == nr && dr) return {9 + class_[l], l};
        if (r == nl && dl) return {12 + class_[l], l};
        return {15, 0};
    }

    // Tries to express the pair through the one `back` pixels earlier, which must exist in the
    // band. Nothing is written when no form fits, so the caller can go on to the next choice.
    bool neighbour(uint32_t p, uint32_t back, int family)
    {
        const auto [form, x] = classify(pixel(p), pixel(p + 1), pixel(p - back),
                                        pixel(p - back + 1), mask(p - back));
        if (form == 15)
            return false;
        out_.push_back(uint8_t(family + form));
        if (form >= 3) {
            // Forms 5, 8, 11 and 14 have an X of class 2, which has no rank and is written as a
            // whole byte.
            if ((form - 3) % 3 == 2)
                out_.push_back(uint8_t(x));
            else
                nibble(rank_[x] - 16 * class_[x]);
        }
        return true;
    }

    // Writes one item for the fully drawn pair at p, trying copies, then the two neighbours, then
    // literals. Returns how many pairs the item covers, by which the caller must advance.
    uint32_t full_pair(uint32_t p)
    {
        uint32_t best = 0, best_b = 0;
        for (uint32_t b = 0; b < 16; ++b) {
            const uint32_t run = measure(p, distances[b]);
            // Strictly greater, so that among equally long runs the lowest candidate is kept.
            if (run > best) {
                best = run;
                best_b = b;
            }
        }
        if (best > 0) {
            const uint32_t code = 13 * best_b;
            if (best <= 8) {
                out_.push_back(uint8_t(code + best - 1));
            } else if (best <= 40) {
                // The code carries the parity and the nibble the rest: 39 gives code + 8 and 40
                // gives code + 9, both with nibble 15.
                out_.push_back(uint8_t(code + (best % 2 ? 8 : 9)));
                nibble((best - 9) / 2);
            } else if (best <= 552) {
                out_.push_back(uint8_t(code + (best % 2 ? 10 : 11)));
                // The longest run here, 552, gives 511 / 2 = 255, which just fits the byte.
                out_.push_back(uint8_t((best - 41) / 2));
            } else {
                out_.push_back(uint8_t(code + 12));
                word(best);
            }
            return best;
        }
        if (p > 0 && neighbour(p, 2, 0xD0))
            return 1;
        if (p >= 640 && neighbour(p, 640, 0xDF))
            return 1;
        const int l = pixel(p), r = pixel(p + 1);
        if (l == r) {
            colour(0xFB, l);
        } else if (class_[l] == 2 || class_[r] == 2) {
            // One colour of class 2 is enough to write both as whole bytes, even if the other has
            // a rank.
            out_.insert(out_.end(), {0xF2, uint8_t(l), uint8_t(r)});
        } else {
            // Ranks 3 and 20 give code 0xEE + 0 + 2 = 0xF0 and byte 0x43, left colour in the low
            // half. This byte bypasses nibble(), so a half-filled one stays pending.
            out_.push_back(uint8_t(0xEE + class_[l] + 2 * class_[r]));
            out_.push_back(uint8_t((rank_[l] % 16) | (rank_[r] % 16) << 4));
        }
        return 1;
    }

    void encode_band(int k)
    {
        base_ = 64000 * k;
        length_ = k == 4 ? 51200 : 64000;
        // A band does not fill the half byte left open by the one before it.
        pending_ = false;
        uint32_t p = 0;
        while (p < length_) {
            const int m = mask(p);
            if (m == 3) {
                uint32_t n = 0;
                while (p + 2 * n < length_ && mask(p + 2 * n) == 3)
                    ++n;
                p += 2 * n;
                // Hidden pairs reaching the end of the band need no skip item, as the band end
                // follows at once.
                if (p >= length_)
                    break;
                if (n <= 255) {
                    out_.insert(out_.end(), {0xF3, uint8_t(n)});
                } else {
                    out_.push_back(0xF4);
                    // The long skip counts pixels, the short one pairs: 256 pairs are written as
                    // 512.
                    word(2 * n);
                }
            } else if (m == 2) {
                colour(0xF5, pixel(p));
                p += 2;
            } else if (m == 1) {
                colour(0xF8, pixel(p + 1));
                p += 2;
            } else {
                p += 2 * full_pair(p);
            }
        }
        out_.push_back(0xFF);
    }

    const Bytes& px_;
    const Bytes& mask_;
    int order_[256], rank_[256], class_[256];
    Bytes out_;
    bool pending_ = false;
    size_t slot_ = 0;
    uint32_t base_ = 0, length_ = 0;
};

// Masks: a random rectangle of the screen, with pixels of the given colour hidden and some
// random holes.
void random_masks(Picture& picture, std::mt19937& random, int hole_per_mille)
{
    // A chosen pair draws its mask from 0 to 3, and 0 hides nothing: at 900 per mille, about 675
    // pairs in 1000 lose a pixel here.
    for (auto& m : picture.masks)
        m = random() % 1000 < uint32_t(hole_per_mille) ? uint8_t(random() % 4) : 0;
    const int x1 = int(random() % 640), x2 = x1 + int(random() % (640 - x1));
    const int y1 = int(random() % 480), y2 = y1 + int(random() % (480 - y1));
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // The bits are added to the holes already there, so a pixel hidden by either stays
            // hidden.
            if (x < x1 || x > x2 || y < y1 || y > y2)
                picture.masks[y * 320 + x / 2] |= uint8_t(x % 2 ? right_hidden : left_hidden);
        }
    }
}

struct PictureMaker {
    const char* name;
    std::function<uint8_t(int x, int y, std::mt19937&)> pixel;
    int hole_per_mille;
};

const PictureMaker makers[] = {
    {"small palette noise", [](int, int, std::mt19937& r) { return uint8_t(r() % 3); }, 50},
    {"many colours, sparse", [](int, int, std::mt19937& r) { return uint8_t(r() % 60); }, 900},
    {"stripes", [](int x, int y, std::mt19937&) { return uint8_t((x / 7 + y / 5) % 40); }, 20},
    {"diagonal", [](int x, int y, std::mt19937&) { return uint8_t((x + y) % 37); }, 10},
    {"odd period", [](int x, int, std::mt19937&) { return uint8_t(x % 3 * 40); }, 30},
    {"dither", [](int x, int y, std::mt19937& r) { return uint8_t(((x ^ y) & 1) * 9 + r() % 2); }, 5},
    {"blocks", [](int x, int y, std::mt19937&) { return uint8_t(x / 64 * 8 + y / 48); }, 0},
    {"repeated lines",
     [](int x, int y, std::mt19937&) { return uint8_t(y % 8 < 4 ? x % 5 : (x * 7 + y) % 50); }, 100},
};

TEST(RoundTrip, DrawnPixelsComeBackAndTheRestIsLeftAlone)
{
    // One generator with a fixed seed serves all the pictures in turn, so failures repeat. Adding
    // or reordering makers changes the pictures that come after.
    std::mt19937 random(2024);
    for (const PictureMaker& maker : makers) {
        for (int round = 0; round < 3; ++round) {
            Picture picture;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    picture.pixels[y * 640 + x] = maker.pixel(x, y, random);
            random_masks(picture, random, maker.hole_per_mille);

            Bytes output(0x10000);
            const auto length = encode_picture(picture.pixels.data(), picture.masks.data(), output.data());
            ASSERT_TRUE(length) << maker.name;
            output.resize(*length);
            ASSERT_EQ(output, ReferenceEncoder(picture).encode()) << maker.name << " " << round;

            Bytes screen(screen_bytes), drawn(screen_bytes, 0);
            // A background that changes from pixel to pixel, so that writes to hidden pixels show
            // up in the comparison below.
            for (uint32_t i = 0; i < screen_bytes; ++i)
                screen[i] = uint8_t(i * 31 + 7);
            const StreamReadResult result = read_stream(output, screen.data(), drawn.data());
            ASSERT_TRUE(result.ok) << maker.name << ": " << result.error << " at " << result.error_offset;
            EXPECT_EQ(result.length, *length);
            for (uint32_t i = 0; i < screen_bytes; ++i) {
                const bool is_drawn = (picture.masks[i / 2] & (i % 2 ? right_hidden : left_hidden)) == 0;
                ASSERT_EQ(drawn[i], is_drawn) << maker.name << " pixel " << i;
                ASSERT_EQ(screen[i], is_drawn ? picture.pixels[i] : uint8_t(i * 31 + 7))
                    << maker.name << " pixel " << i;
            }
        }
    }
}

} // namespace
} // namespace codec

namespace codec {
namespace {

// Pictures whose streams pass the 64 KB limit, coded with room to spare: noise of all colours
// takes the encoder's eight-literals-at-a-time path, which must choose as the rules do.
TEST(RoundTrip, LongStreamsFollowTheRulesToo)
{
    std::mt19937 random(99);
    for (int round = 0; round < 3; ++round) {
        Picture picture;
        // 48 colours exceed the 32 of the table, so the last round mixes ranked and raw colours.
        for (auto& pixel : picture.pixels)
            pixel = uint8_t(round == 2 ? random() % 48 : random());
        for (auto& mask : picture.masks)
            mask = round == 0 || random() % 100 != 0 ? uint8_t(0) : uint8_t(random() % 4);
        constexpr uint32_t room = 4 * screen_bytes;
        Bytes output(room + 3);
        const auto length = encode_stream([&](int k) { return picture.pixels.data() + band_start(k); },
                                          picture.masks.data(), output.data(), room);
        ASSERT_TRUE(length);
        output.resize(*length);
        ASSERT_EQ(output, ReferenceEncoder(picture).encode()) << round;
    }
}

} // namespace
} // namespace codec

namespace codec {
namespace {

// Noise cut by lower limits: the stream is refused exactly when the whole of it is longer
// than the limit, and nothing is written past the limit's three spare bytes. Noise keeps the
// encoder on its batches of literal pairs, whose one length check per batch must refuse
// where the check after each item would.
TEST(RoundTrip, LowerLimitsRefuseWhereTheWholeStreamIsLonger)
{
    std::mt19937 random(5);
    Picture picture;
    for (auto& pixel : picture.pixels)
        pixel = uint8_t(random());
    picture.masks.assign(mask_bytes, both_drawn);
    const Bytes whole = ReferenceEncoder(picture).encode();
    auto source = [&](int k) { return picture.pixels.data() + band_start(k); };
    constexpr uint8_t untouched = 0xA5;
    for (int round = 0; round < 20; ++round) {
        // 37 is the shortest stream, the table and five band ends. Six limits in a row then move
        // the cut byte by byte through neighbouring items.
        const uint32_t start = 37 + uint32_t(random() % (whole.size() - 37));
        for (uint32_t limit = start; limit < start + 6; ++limit) {
            // Three spare bytes that may be written, then 16 that must keep their filling.
            Bytes output(limit + 3 + 16, untouched);
            const auto length = encode_stream(source, picture.masks.data(), output.data(), limit);
            ASSERT_EQ(length.has_value(), whole.size() <= limit) << limit;
            for (size_t i = limit + 3; i < output.size(); ++i)
                ASSERT_EQ(output[i], untouched) << limit << " " << i;
        }
    }
    // A limit equal to the stream's length must still be accepted.
    Bytes output(whole.size() + 3);
    const auto length = encode_stream(source, picture.masks.data(), output.data(), uint32_t(whole.size()));
    ASSERT_TRUE(length);
    output.resize(*length);
    EXPECT_EQ(output, whole);
}

} // namespace
} // namespace codec
