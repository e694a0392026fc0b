// The picture readers alone on the variants writers produce: BMP header versions (the OS/2 1.x
// core header among them) and pixel layouts, each pixel's channels worked out by hand (a channel of n bits at value v is
// v * 255 / (2^n - 1), rounded), files cut at each boundary the reader checks and fields one
// past what it reads; a GIF image placed beyond its screen; the largest PNG side and grey of
// each depth.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "pictures/decode.h"
#include "tests/pictures/picture_fixtures.h"

namespace {

void put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

// A BMP of one row (or `height` rows) from its fields. Masks go into the header from a 52-byte
// one on, behind it for a 40-byte one, as writers place them.
struct Bmp {
    uint32_t header = 40;
    int32_t width = 1, height = 1;
    uint16_t planes = 1, bits = 24;
    uint32_t compression = 0, colours_used = 0;
    std::vector<uint32_t> masks;
    std::vector<uint8_t> palette;  // blue, green, red, 0 per entry
    std::vector<uint8_t> stored;   // the pixel rows as stored
    uint32_t pixel_offset = 0;     // 0: behind the palette

    std::vector<uint8_t> bytes() const
    {
        size_t behind = header == 40 ? masks.size() * 4 : 0;
        size_t offset = 14 + header + behind + palette.size();
        std::vector<uint8_t> out(offset);
        out[0] = 'B', out[1] = 'M';
        put(out, 2, uint32_t(offset + stored.size()), 4);
        put(out, 10, pixel_offset ? pixel_offset : uint32_t(offset), 4);
        put(out, 14, header, 4);
        if (header >= 40) {
            put(out, 18, uint32_t(width), 4);
            put(out, 22, uint32_t(height), 4);
            put(out, 26, planes, 2);
            put(out, 28, bits, 2);
            put(out, 30, compression, 4);
            put(out, 34, uint32_t(stored.size()), 4);
            put(out, 46, colours_used, 4);
            for (size_t i = 0; i < masks.size(); ++i)
                put(out, 54 + 4 * i, masks[i], 4);
        }
        std::copy(palette.begin(), palette.end(), out.begin() + 14 + header + behind);
        out.insert(out.end(), stored.begin(), stored.end());
        return out;
    }
};

std::vector<uint8_t> le16(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> out;
    for (uint16_t v : values)
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
    while (out.size() % 4)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> le32(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    return out;
}

constexpr uint32_t bitfields = 3, alphabitfields = 6;

struct Pixel {
    uint8_t red, green, blue;
    bool opaque = true;
};

struct Variant {
    const char* what;
    Bmp bmp;
    std::vector<Pixel> want;  // the first row, left to right
};

// The colour of pixel x of the first row, whether the picture kept numbers or colours.
pictures::Rgb colour(const pictures::Picture& picture, int x)
{
    return picture.indexed ? picture.palette.at(picture.pixels[x]) : picture.colour_at(x, 0);
}

TEST(BmpVariants, EveryHeaderVersionAndMaskLayoutGivesEachChannel)
{
    const std::vector<uint32_t> rgb555 = {0x7C00, 0x03E0, 0x001F}, rgb565 = {0xF800, 0x07E0, 0x001F};
    const std::vector<uint8_t> two_colours = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};
    // 5-5-5 red 1, green 2, blue 3 = 0x0443: 8, 16, 25; the top bit is no channel.
    const std::vector<Pixel> on_555 = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {8, 16, 25}, {0, 0, 0}};
    const auto pixels_555 = le16({0x7C00, 0x03E0, 0x001F, 0x0443, 0x8000});
    // 5-6-5 red 3, green 5, blue 1 = 0x18A1: 25, 20, 8.
    const std::vector<Pixel> on_565 = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {25, 20, 8}};
    const auto pixels_565 = le16({0xF800, 0x07E0, 0x001F, 0x18A1});
    const Variant variants[] = {
        {"24 bits, header 40", {.width = 2, .stored = {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80, 0, 0}},
         {{0x30, 0x20, 0x10}, {0x80, 0x00, 0xFF}}},
        {"24 bits, header 108", {.header = 108, .width = 1, .stored = {0x10, 0x20, 0x30, 0}}, {{0x30, 0x20, 0x10}}},
        {"16 bits, no masks: 5-5-5", {.width = 5, .bits = 16, .stored = pixels_555}, on_555},
        {"16 bits, 5-5-5 masks behind header 40",
         {.width = 5, .bits = 16, .compression = bitfields, .masks = rgb555, .stored = pixels_555}, on_555},
        {"16 bits, 5-6-5 masks behind header 40",
         {.width = 4, .bits = 16, .compression = bitfields, .masks = rgb565, .stored = pixels_565}, on_565},
        {"16 bits, 5-6-5 masks in header 52",
         {.header = 52, .width = 4, .bits = 16, .compression = bitfields, .masks = rgb565, .stored = pixels_565},
         on_565},
        // Masks a header carries count only with bit fields: without, 16 bits stay 5-5-5.
        {"16 bits, header 124 without bit fields",
         {.header = 124, .width = 5, .bits = 16, .masks = rgb565, .stored = pixels_555}, on_555},
        // 4-4-4-4: alpha 7 (119) is below half, alpha 8 (136) is not.
        {"16 bits, 4-4-4-4 with alpha in header 56",
         {.header = 56, .width = 3, .bits = 16, .compression = bitfields, .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
          .stored = le16({0xF123, 0x7FFF, 0x8FFF})},
         {{17, 34, 51}, {255, 255, 255, false}, {255, 255, 255}}},
        {"16 bits, 1-5-5-5 alpha masks behind header 40",
         {.width = 2, .bits = 16, .compression = alphabitfields, .masks = {0x7C00, 0x03E0, 0x001F, 0x8000},
          .stored = le16({0x8443, 0x7C00})},
         {{8, 16, 25}, {255, 0, 0, false}}},
        {"32 bits, no masks, fourth byte 0", {.width = 2, .bits = 32, .stored = le32({0x00302010, 0x00800FFF})},
         {{0x30, 0x20, 0x10}, {0x80, 0x0F, 0xFF}}},
        {"32 bits, no masks, fourth byte alpha", {.width = 2, .bits = 32, .stored = le32({0x80302010, 0x7F030201})},
         {{0x30, 0x20, 0x10}, {3, 2, 1, false}}},
        // Three masks behind a 40-byte header: the fourth byte is no alpha.
        {"32 bits, red in the low byte, masks behind header 40",
         {.bits = 32, .compression = bitfields, .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
          .stored = le32({0x00332211})},
         {{0x11, 0x22, 0x33}}},
        {"32 bits, alpha in the low byte, alpha masks behind header 40",
         {.width = 2, .bits = 32, .compression = alphabitfields,
          .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, .stored = le32({0x11223300, 0x445566FF})},
         {{0x11, 0x22, 0x33, false}, {0x44, 0x55, 0x66}}},
        {"32 bits, alpha mask in header 108",
         {.header = 108, .width = 2, .bits = 32, .compression = bitfields,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, .stored = le32({0x80010203, 0x00040506})},
         {{1, 2, 3}, {4, 5, 6, false}}},
        // 10-10-10: red 1023, green 512 (128), blue 256 (64).
        {"32 bits, 10-10-10 in header 124",
         {.header = 124, .bits = 32, .compression = bitfields, .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0},
          .stored = le32({0x3FF80100})},
         {{255, 128, 64}}},
        {"8 bits, 2 colours used, header 40",
         {.width = 3, .bits = 8, .colours_used = 2, .palette = two_colours, .stored = {1, 0, 1, 0}},
         {{0x60, 0x50, 0x40}, {0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}}},
        {"8 bits, palette behind header 124",
         {.header = 124, .width = 2, .bits = 8, .colours_used = 2, .palette = two_colours, .stored = {1, 0, 0, 0}},
         {{0x60, 0x50, 0x40}, {0x30, 0x20, 0x10}}},
        {"1 bit, the whole palette behind header 56",
         {.header = 56, .width = 2, .bits = 1, .palette = two_colours, .stored = {0x40, 0, 0, 0}},
         {{0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}}},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        pictures::DecodeResult result = pictures::decode_picture(v.bmp.bytes());
        ASSERT_TRUE(result) << result.error;
        const pictures::Picture& picture = result.picture;
        ASSERT_EQ(picture.width, int(v.want.size()));
        ASSERT_EQ(picture.height, 1);
        bool any_transparent = false;
        for (size_t x = 0; x < v.want.size(); ++x) {
            pictures::Rgb got = colour(picture, int(x));
            const Pixel& want = v.want[x];
            EXPECT_EQ(got, (pictures::Rgb{want.red, want.green, want.blue}))
                << "x " << x << ": " << int(got.red) << " " << int(got.green) << " " << int(got.blue);
            EXPECT_EQ(picture.is_opaque(x), want.opaque) << "x " << x;
            any_transparent |= !want.opaque;
        }
        EXPECT_EQ(picture.opaque.empty(), !any_transparent);
    }
}

TEST(BmpVariants, FilesCutAtEachBoundaryAreRefused)
{
    const Bmp rgb{.width = 2, .stored = {1, 2, 3, 4, 5, 6, 0, 0}};
    const Bmp v5{.header = 124, .width = 2, .stored = {1, 2, 3, 4, 5, 6, 0, 0}};
    const Bmp fields{.bits = 16, .compression = bitfields, .masks = {0xF800, 0x07E0, 0x001F}, .stored = {1, 2, 0, 0}};
    const Bmp alpha_fields{.bits = 16, .compression = alphabitfields, .masks = {0x7C00, 0x03E0, 0x001F, 0x8000},
                           .stored = {1, 2, 0, 0}};
    // Its pixels start where its palette does, so that a cut palette is the first fault.
    const Bmp indexed{.bits = 8, .colours_used = 2, .palette = {1, 2, 3, 0, 4, 5, 6, 0}, .stored = {1, 0, 0, 0},
                      .pixel_offset = 14 + 40};
    struct Cut {
        const char* what;
        std::vector<uint8_t> file;
        size_t size;
        const char* message;
    } cuts[] = {
        {"empty", rgb.bytes(), 0, "not a PNG, GIF, BMP"},
        {"one byte of the magic", rgb.bytes(), 1, "not a PNG, GIF, BMP"},
        {"the magic alone", rgb.bytes(), 2, "ends inside its header"},
        {"one byte short of the header's size", rgb.bytes(), 17, "ends inside its header"},
        {"one byte short of a 40-byte header", rgb.bytes(), 14 + 39, "ends inside its header"},
        {"one byte short of a 124-byte header", v5.bytes(), 14 + 123, "ends inside its header"},
        {"one byte short of three masks", fields.bytes(), 14 + 40 + 11, "ends inside its colour masks"},
        {"one byte short of four masks", alpha_fields.bytes(), 14 + 40 + 15, "ends inside its colour masks"},
        {"one byte short of the palette", indexed.bytes(), 14 + 40 + 7, "palette runs past the end"},
        {"one byte short of the pixels", rgb.bytes(), 14 + 40 + 7, "pixel data runs past the end"},
        {"one byte short of 16-bit pixels", fields.bytes(), 14 + 40 + 12 + 3, "pixel data runs past the end"},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.size, c.file.size());
        std::vector<uint8_t> cut(c.file.begin(), c.file.begin() + c.size);
        pictures::DecodeResult result = pictures::decode_picture(cut);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        // The whole file is read.
        EXPECT_TRUE(pictures::decode_picture(c.file)) << pictures::decode_picture(c.file).error;
    }
}

TEST(BmpVariants, TheFirstValuePastEachRangeIsRefused)
{
    auto eight_bits = [](int32_t width, int32_t height, uint32_t colours) {
        return Bmp{.width = width, .height = height, .bits = 8, .colours_used = colours,
                   .palette = std::vector<uint8_t>(4 * (colours ? colours : 256)),
                   .stored = std::vector<uint8_t>(size_t((width + 3) / 4 * 4) * std::abs(height))};
    };
    auto with = [](Bmp bmp, auto change) {
        change(bmp);
        return bmp;
    };
    const Bmp rgb{.stored = {1, 2, 3, 0}};
    struct Field {
        const char* what;
        Bmp bmp;
        const char* message;  // empty: read
    } fields[] = {
        {"header 11", with(rgb, [](Bmp& b) { b.header = 11; }), "header of 11 bytes is not supported"},
        {"header 13", with(rgb, [](Bmp& b) { b.header = 13; }), "header of 13 bytes is not supported"},
        {"header 39", with(rgb, [](Bmp& b) { b.header = 39; }), "header of 39 bytes is not supported"},
        {"header 125", with(rgb, [](Bmp& b) { b.header = 125; }), "header of 125 bytes is not supported"},
        {"0 planes", with(rgb, [](Bmp& b) { b.planes = 0; }), "0 planes are not read"},
        {"2 planes", with(rgb, [](Bmp& b) { b.planes = 2; }), "2 planes are not read"},
        {"0 bits", with(rgb, [](Bmp& b) { b.bits = 0; }), "0 bits per pixel are not read"},
        {"2 bits", with(rgb, [](Bmp& b) { b.bits = 2; }), "2 bits per pixel are not read"},
        {"compression 7", with(rgb, [](Bmp& b) { b.compression = 7; }), "compression 7 is not read"},
        {"width 0", eight_bits(0, 1, 0), "a size of 0 x 1 is not supported"},
        {"height 0", eight_bits(1, 0, 0), "a size of 1 x 0 is not supported"},
        {"width 20000", eight_bits(20000, 1, 0), ""},
        {"width 20001", eight_bits(20001, 1, 0), "a size of 20001 x 1 is not supported"},
        {"height 20001", eight_bits(1, 20001, 0), "a size of 1 x 20001 is not supported"},
        {"height -20000 (top-down)", eight_bits(1, -20000, 0), ""},
        {"height -20001 (top-down)", eight_bits(1, -20001, 0), "a size of 1 x -20001 is not supported"},
        {"256 colours of 8 bits", eight_bits(1, 1, 256), ""},
        {"257 colours of 8 bits", eight_bits(1, 1, 257), "257 palette entries for 8 bits"},
        {"17 colours of 4 bits",
         Bmp{.bits = 4, .colours_used = 17, .palette = std::vector<uint8_t>(4 * 17), .stored = {0, 0, 0, 0}},
         "17 palette entries for 4 bits"},
        {"3 colours of 1 bit",
         Bmp{.bits = 1, .colours_used = 3, .palette = std::vector<uint8_t>(4 * 3), .stored = {0, 0, 0, 0}},
         "3 palette entries for 1 bits"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        pictures::DecodeResult result = pictures::decode_picture(f.bmp.bytes());
        if (std::string(f.message).empty())
            EXPECT_TRUE(result) << result.error;
        else
            EXPECT_NE(result.error.find(f.message), std::string::npos) << result.error;
    }
}

// An OS/2 1.x BMP: the 14-byte file header, the 12-byte core header (size 12; width, height,
// planes and bits, 16 bits each), the colour table of 3-byte entries (blue, green, red), then
// the rows bottom-up, each padded to 4 bytes. `pixel_offset` 0: behind the table.
std::vector<uint8_t> core_bmp(uint16_t width, uint16_t height, uint16_t bits, const std::vector<uint8_t>& table,
                              const std::vector<uint8_t>& rows, uint32_t pixel_offset = 0)
{
    std::vector<uint8_t> out(14 + 12);
    const uint32_t offset = pixel_offset ? pixel_offset : uint32_t(26 + table.size());
    out[0] = 'B', out[1] = 'M';
    put(out, 2, uint32_t(26 + table.size() + rows.size()), 4);
    put(out, 10, offset, 4);
    put(out, 14, 12, 4);
    put(out, 18, width, 2);
    put(out, 20, height, 2);
    put(out, 22, 1, 2);
    put(out, 24, bits, 2);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// A whole table of `count` entries: entry i stored as blue i, green 2i, red 255 - i.
std::vector<uint8_t> core_table(int count)
{
    std::vector<uint8_t> table;
    for (int i = 0; i < count; ++i)
        table.insert(table.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i)});
    return table;
}

pictures::Rgb core_colour(int i) { return {uint8_t(255 - i), uint8_t(2 * i), uint8_t(i)}; }

// 3 x 2 pictures of each bit count, the top row stored second. Each row is 4 bytes (3, 12 or
// 24 bits padded) or, at 24 bits, 9 bytes and 3 of padding.
TEST(BmpVariants, Os2CoreHeaderPicturesOfEachBitCount)
{
    const struct {
        const char* what;
        uint16_t bits;
        std::vector<uint8_t> rows;
        std::vector<uint8_t> numbers;    // indexed: top row, then bottom row
        std::vector<pictures::Rgb> rgb;  // 24 bits: likewise
    } cases[] = {
        // Bottom 1 0 0 = 100xxxxx, top 0 1 1 = 011xxxxx.
        {"1 bit", 1, {0x80, 0, 0, 0, 0x60, 0, 0, 0}, {0, 1, 1, 1, 0, 0}, {}},
        // Bottom 3 0 E, top 1 F 2.
        {"4 bits", 4, {0x30, 0xE0, 0, 0, 0x1F, 0x20, 0, 0}, {1, 15, 2, 3, 0, 14}, {}},
        {"8 bits", 8, {7, 128, 1, 0, 0, 200, 255, 0}, {0, 200, 255, 7, 128, 1}, {}},
        {"24 bits", 24,
         {0xFF, 0, 0, 0x20, 0x40, 0x80, 0xFF, 0xFF, 0xFF, 0, 0, 0,  // bottom: blue, 80 40 20, white
          0, 0, 0xFF, 0, 0xFF, 0, 3, 2, 1, 0, 0, 0},                // top: red, green, 01 02 03
         {},
         {{255, 0, 0}, {0, 255, 0}, {1, 2, 3}, {0, 0, 255}, {0x80, 0x40, 0x20}, {255, 255, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int entries = c.bits <= 8 ? 1 << c.bits : 0;
        pictures::DecodeResult result = pictures::decode_picture(core_bmp(3, 2, c.bits, core_table(entries), c.rows));
        ASSERT_TRUE(result) << result.error;
        const pictures::Picture& p = result.picture;
        ASSERT_EQ(p.width, 3);
        ASSERT_EQ(p.height, 2);
        EXPECT_EQ(p.indexed, entries > 0);
        EXPECT_TRUE(p.opaque.empty());
        if (entries) {
            EXPECT_EQ(p.pixels, c.numbers);
            ASSERT_EQ(p.palette.size(), size_t(entries));
            for (int i = 0; i < entries; ++i)
                EXPECT_EQ(p.palette[i], core_colour(i)) << "entry " << i;
        } else {
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(p.colour_at(x, y), c.rgb[size_t(y) * 3 + x]) << "x " << x << ", y " << y;
        }
    }
}

TEST(BmpVariants, Os2CoreHeaderFaultsAreRefused)
{
    const std::vector<uint8_t> rows = {0x80, 0, 0, 0, 0x60, 0, 0, 0};
    const std::vector<uint8_t> one_bit = core_bmp(3, 2, 1, core_table(2), rows);
    // Pixels said to start where the table does, so that the cut table is the first fault.
    const std::vector<uint8_t> one_pixel = core_bmp(1, 1, 1, core_table(2), {0x80, 0, 0, 0}, 26);
    const std::vector<uint8_t> eight_bits = core_bmp(3, 2, 8, core_table(256), rows, 26);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    } cases[] = {
        {"core header one byte short", {one_bit.begin(), one_bit.begin() + 25}, "the file ends inside its header"},
        {"file header and the header's size alone", {one_bit.begin(), one_bit.begin() + 18},
         "the file ends inside its header"},
        {"2-colour table one byte short", {one_pixel.begin(), one_pixel.begin() + 31}, "the palette runs past the end"},
        {"256-colour table one entry short", {eight_bits.begin(), eight_bits.end() - 8 - 3},
         "the palette runs past the end"},
        {"16 bits", core_bmp(3, 2, 16, {}, std::vector<uint8_t>(16)), "16 bits per pixel are not read in an OS/2 1.x header"},
        {"32 bits", core_bmp(3, 2, 32, {}, std::vector<uint8_t>(24)), "32 bits per pixel are not read in an OS/2 1.x header"},
        {"2 planes", [&] { auto b = one_bit; b[22] = 2; return b; }(), "2 planes are not read"},
        {"width 0", core_bmp(0, 2, 1, core_table(2), rows), "a size of 0 x 2 is not supported"},
        {"width 65535", core_bmp(65535, 1, 1, core_table(2), rows), "a size of 65535 x 1 is not supported"},
        {"pixels one byte short", {one_bit.begin(), one_bit.end() - 1}, "the pixel data runs past the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pictures::DecodeResult result = pictures::decode_picture(c.file);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
    EXPECT_TRUE(pictures::decode_picture(one_bit)) << pictures::decode_picture(one_bit).error;
    EXPECT_TRUE(pictures::decode_picture(one_pixel)) << pictures::decode_picture(one_pixel).error;
    EXPECT_TRUE(pictures::decode_picture(eight_bits)) << pictures::decode_picture(eight_bits).error;
}

// A GIF whose one image, 1 x 2 of colours 1 and 2, lies at x 1, y 1 of a 1 x 1 screen: the
// picture spans both, the rest background (0) and transparent. The LZW codes of 3 bits, low
// bits first: clear (4), 1, 2, end (5) = 0x8C 0x0A.
TEST(GifVariants, AnImageBeyondItsScreenWidensThePicture)
{
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0,  // screen, 4 colours
                                      0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                      0x2C, 1, 0, 1, 0, 1, 0, 2, 0, 0,  // the image at (1, 1), 1 x 2
                                      2, 2, 0x8C, 0x0A, 0, 0x3B};
    pictures::DecodeResult result = pictures::decode_picture(gif);
    ASSERT_TRUE(result) << result.error;
    const pictures::Picture& p = result.picture;
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 3);
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(p.opaque, (std::vector<uint8_t>{0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(p.palette.at(2), (pictures::Rgb{0, 255, 0}));
}

TEST(PngVariants, SidesUpTo20000AreRead)
{
    for (auto [width, height, read] : {std::tuple{20000, 1, true}, {20001, 1, false}, {1, 20000, true}, {1, 20001, false}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<uint8_t> rows(size_t(width) * height, 0);
        pictures::DecodeResult result =
            pictures::decode_picture(pictures_test::png_file(width, height, PNG_COLOR_TYPE_GRAY, 8, rows));
        EXPECT_EQ(bool(result), read) << result.error;
        if (!read) {
            EXPECT_EQ(result.error.rfind("PNG: ", 0), 0u) << result.error;
        }
    }
}

// Grey of each depth, stored packed with the leftmost sample in the high bits: below 8 bits a
// sample v of n bits is v * 255 / (2^n - 1), of 16 bits its high byte (as the alpha of 16 bits,
// whose high byte keeps its half).
TEST(PngVariants, GreyOfEachDepthGivesItsLevels)
{
    const struct {
        int depth;
        std::vector<uint8_t> row;
        std::vector<uint8_t> grey;
    } cases[] = {
        {1, {0x40}, {0, 255}},
        {2, {0x1B}, {0, 85, 170, 255}},
        {4, {0x3C}, {51, 204}},
        {8, {0x12, 0xEF}, {0x12, 0xEF}},
        {16, {0x12, 0xFF, 0xFE, 0xDC}, {0x12, 0xFE}},  // 0x12FF is nearer 0x13 x 257, yet 0x12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " bits");
        const int width = int(c.grey.size());
        pictures::DecodeResult result =
            pictures::decode_picture(pictures_test::png_file(width, 1, PNG_COLOR_TYPE_GRAY, c.depth, c.row));
        ASSERT_TRUE(result) << result.error;
        ASSERT_EQ(result.picture.width, width);
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(result.picture.colour_at(x, 0), (pictures::Rgb{c.grey[x], c.grey[x], c.grey[x]})) << "x " << x;
            EXPECT_TRUE(result.picture.is_opaque(size_t(x))) << "x " << x;
        }
    }
}

} // namespace
