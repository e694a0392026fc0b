// picvu run in-process on real picture files, checked through the screen file.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

#include "tests/pictures/picture_fixtures.h"

using namespace pictures_test;

namespace {

// A screen with known contents: every pixel 0xAB, every palette entry `marker`.
class PicvuTest : public ScreenTest<> {
protected:
    // Gives only the first run its known screen. A test that runs picvu in a loop and checks whole
    // results refills the screen itself, so pixels and entries left by one run cannot satisfy the
    // checks of the next.
    void SetUp() override { fill_screen(0xAB); }
    // Writes the picture into the scratch folder and returns its full path, ready to be a picvu
    // argument. The folder goes away with the fixture.
    std::string save(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder.file(name);
        write_file(path, bytes);
        return path;
    }
    // picvu gets the path of the screen file, while the checks read the fixture's own open
    // `screen`. What the run drew is therefore seen without reopening anything.
    PicvuRun picvu(std::vector<std::string> arguments) { return run_picvu(screen_path, std::move(arguments)); }

    // The picture's numbers at the top left, colour 0 over the rest of the screen.
    void expect_alone(const std::vector<uint8_t>& pixels, int width, int height)
    {
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint8_t expected = x < width && y < height ? pixels[size_t(y) * width + x] : 0;
                wrong += screen->vram()[y * 640 + x] != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
    void expect_palette(const std::vector<pictures::Rgb>& palette)
    {
        for (int i = 0; i < 256; ++i) {
            pc98::PaletteEntry got = screen->palette()[i];
            pc98::PaletteEntry want = i < int(palette.size())
                                          ? pc98::PaletteEntry{palette[i].green, palette[i].red, palette[i].blue}
                                          : marker;  // entries the picture does not define are kept
            EXPECT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue) << "entry " << i;
        }
    }
};

// PNG through libpng's simplified writer: grey, RGB and RGBA fixtures by another route.
std::vector<uint8_t> simple_png(int width, int height, uint32_t format, const std::vector<uint8_t>& pixels)
{
    // Zeroing the struct first matters: libpng expects the fields not set here, such as its opaque
    // pointer, to be null, and it checks the version before doing any work.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out how many bytes the PNG needs and stores that in
    // `size`. The stride of 0 means tightly packed rows, so `pixels` must hold no padding.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call sets `size` to the bytes really written, so any spare room at the end is cut
    // off here.
    out.resize(size);
    return out;
}

// A BMP from its fields and its pixel bytes as stored (rows padded to 4 bytes).
std::vector<uint8_t> bmp_bytes(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                               const std::vector<uint8_t>& palette_bgr0, const std::vector<uint8_t>& stored)
{
    std::vector<uint8_t> out;
    // BMP fields are little-endian, so the low byte goes first. u32 builds on this by writing the
    // low half before the high half: 66 becomes 42 00 00 00 in hex.
    auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    // The pixel data starts after the 14-byte file header, the 40-byte info header and the
    // palette: three colours of 4 bytes give 14 + 40 + 12 = 66. Bit-field masks can be passed in
    // place of the palette, since they stand at the same spot behind a 40-byte header.
    uint32_t offset = 14 + 40 + uint32_t(palette_bgr0.size());
    out = {'B', 'M'};
    u32(offset + uint32_t(stored.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(uint32_t(width));
    // A negative height marks rows stored top-down. The cast keeps its two's complement bits, so
    // -1 is written as FF FF FF FF.
    u32(uint32_t(height));
    u16(1);
    u16(bits);
    u32(compression);
    u32(uint32_t(stored.size()));
    u32(0);
    u32(0);
    u32(uint32_t(palette_bgr0.size() / 4));
    u32(0);
    out.insert(out.end(), palette_bgr0.begin(), palette_bgr0.end());
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

// `colours` may be less than the bit depth allows, as with 11 colours at 4 bits, so that entries
// past the picture's palette can be checked for being kept.
struct IndexedPngCase {
    int bit_depth, width, height, colours;
    bool interlaced;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter of a failing case.
// Without it the struct would appear as raw bytes.
void PrintTo(const IndexedPngCase& c, std::ostream* out)
{
    *out << c.bit_depth << "bit_" << c.width << "x" << c.height << "_" << c.colours << "colours"
         << (c.interlaced ? "_interlaced" : "");
}

class IndexedPng : public PicvuTest, public testing::WithParamInterface<IndexedPngCase> {};

TEST_P(IndexedPng, KeepsColourNumbersAndLoadsExactlyItsPalette)
{
    const IndexedPngCase& c = GetParam();
    pictures::IndexedPng png{c.width, c.height, c.bit_depth,
                            numbers(c.width, c.height, [&](int x, int y) { return (x * 3 + y * 5) % c.colours; }),
                            distinct_palette(c.colours), {}, c.interlaced};
    PicvuRun run = picvu({"-p0", save("a.png", pictures::encode_png_indexed(png))});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    expect_alone(png.pixels, c.width, c.height);
    expect_palette(png.palette);
}

// Several widths end inside a byte, which tests the unpacking of the last pixels: 13 pixels of 1
// bit take 2 bytes with 3 bits spare, and 17 pixels of 4 bits take 9 bytes with 4 bits spare. The
// full 640 x 480 case leaves nothing to clear.
INSTANTIATE_TEST_SUITE_P(BitDepths, IndexedPng,
                         testing::Values(IndexedPngCase{1, 13, 5, 2, false}, IndexedPngCase{2, 9, 7, 4, true},
                                         IndexedPngCase{4, 31, 3, 16, false}, IndexedPngCase{4, 17, 11, 11, true},
                                         IndexedPngCase{8, 100, 60, 256, true}, IndexedPngCase{8, 640, 480, 200, false},
                                         // full lines, then zeros from inside the second bank on
                                         IndexedPngCase{8, 640, 100, 50, false}));

TEST_F(PicvuTest, GifKeepsColourNumbersOfItsFirstImageInterlacedOrNot)
{
    for (bool interlaced : {false, true}) {
        fill_screen(0xAB);
        pictures::GifPicture gif{50, 23, numbers(50, 23, [](int x, int y) { return (x + 2 * y) % 8; }),
                              distinct_palette(8), 3, interlaced};
        PicvuRun run = picvu({"-p2", save("a.gif", pictures::encode_gif(gif))});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        expect_alone(gif.pixels, 50, 23);  // colour 3 is transparent, but drawn without -t
        expect_palette(distinct_palette(8));
    }
}

// Uncompressed, RLE8 and RLE4: in RLE, runs, stored pixels with their padding, deltas, ends of
// line and of the bitmap; pixels the data skips are colour 0.
TEST_F(PicvuTest, BmpIndexedRowsWorkedOutByHand)
{
    std::vector<uint8_t> three_colours = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0, 0x70, 0x80, 0x90, 0};
    std::vector<pictures::Rgb> three_rgb = {{0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}, {0x90, 0x80, 0x70}};
    // 700 x 500, clipped to the screen: the bottom row (dropped) is 510 x 1 then 190 x 2; a
    // delta of 499 rows up reaches the top row, 700 x 2.
    std::vector<uint8_t> big = {0xFF, 1, 0xFF, 1, 0xBE, 2, 0, 0, 0, 2, 0, 0xFF, 0, 2, 0, 0xF3,
                                0xFF, 2, 0xFF, 2, 0xBE, 2, 0, 1};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<uint8_t> pixels;
        int width, height;
    } cases[] = {
        // 4 bits, bottom-up: the bottom row [2 2 1] is stored first, then the top row [1 2 0].
        {"4-bit bottom-up", bmp_bytes(3, 2, 4, 0, three_colours, {0x22, 0x10, 0, 0, 0x12, 0x00, 0, 0}),
         {1, 2, 0, 2, 2, 1}, 3, 2},
        // 1 bit, top-down: 1011000011 in two bytes, the leftmost pixel in the high bit.
        {"1-bit top-down", bmp_bytes(10, -1, 1, 0, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}, {0xB0, 0xC0, 0, 0}),
         {1, 0, 1, 1, 0, 0, 0, 0, 1, 1}, 10, 1},
        // 8 bits, bottom-up, a row of 5 padded to 8.
        {"8-bit bottom-up", bmp_bytes(5, 2, 8, 0, three_colours, {2, 2, 2, 2, 2, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0}),
         {0, 1, 2, 1, 0, 2, 2, 2, 2, 2}, 5, 2},
        // row 0: 1 1, stored 2 0 2 (+ a pad byte), end of line; row 1: 2, then a delta of 2
        // right and 1 up to x 3 of row 2: 1 1, end of bitmap.
        {"RLE8", bmp_bytes(5, 3, 8, 1, three_colours, {2, 1, 0, 3, 2, 0, 2, 0, 0, 0, 1, 2, 0, 2, 2, 1, 2, 1, 0, 1}),
         {0, 0, 0, 1, 1, /**/ 2, 0, 0, 0, 0, /**/ 1, 1, 2, 0, 2}, 5, 3},
        // row 0: a run of 3 of 1,2 (1 2 1), 3 stored nibbles 2 0 1 in 2 bytes, a run of 1 (2),
        // end of line; row 1: 5 stored nibbles 0 1 2 2 1 in 3 bytes + a pad byte, end of bitmap.
        {"RLE4", bmp_bytes(7, 2, 4, 2, three_colours, {3, 0x12, 0, 3, 0x20, 0x10, 1, 0x20, 0, 0,
                                                       0, 5, 0x01, 0x22, 0x10, 0, 0, 1}),
         {0, 1, 2, 2, 1, 0, 0, /**/ 1, 2, 1, 2, 0, 1, 2}, 7, 2},
        {"RLE8 clipped", bmp_bytes(700, 500, 8, 1, three_colours, big), std::vector<uint8_t>(640, 2), 640, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_screen(0xAB);
        PicvuRun run = picvu({save("a.bmp", c.file)});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("end-of-bitmap"), std::string::npos) << run.stderr_text;
        expect_alone(c.pixels, c.width, c.height);
        expect_palette({three_rgb.begin(), three_rgb.begin() + (c.width == 10 ? 2 : 3)});
    }
}

// Data that ends without its end-of-bitmap mark loads with a note; a pixel outside the picture
// is refused with where it fell.
TEST_F(PicvuTest, RleBmpFaults)
{
    PicvuRun cut = picvu({save("cut.bmp", bmp_bytes(3, 1, 8, 1, {0, 0, 0, 0, 9, 9, 9, 0}, {2, 1}))});
    ASSERT_EQ(cut.exit_code, 0) << cut.stderr_text;
    EXPECT_NE(cut.stderr_text.find("without its end-of-bitmap mark"), std::string::npos) << cut.stderr_text;
    expect_alone({1, 1, 0}, 3, 1);

    struct Outside {
        std::vector<uint8_t> stored;
        const char* where;
    } outside[] = {
        {{3, 1, 0, 1}, "(row 0 from the bottom, x 2 of a 2 x 1 picture)"},        // a run past the row's end
        {{0, 2, 0, 1, 1, 1, 0, 1}, "(row 1 from the bottom, x 0 of a 2 x 1 picture)"},  // a delta above the top
    };
    for (const Outside& c : outside) {
        PicvuRun run = picvu({save("wide.bmp", bmp_bytes(2, 1, 8, 1, {0, 0, 0, 0, 9, 9, 9, 0}, c.stored))});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.stderr_text.find(std::string("puts a pixel outside the picture ") + c.where), std::string::npos)
            << run.stderr_text;
    }
}

// True colour is quantised: the colours come back within the quantiser's error, and pixels of
// different colours get different numbers.
TEST_F(PicvuTest, TrueColourPicturesAreQuantisedOntoTheirOwnPalette)
{
    const uint8_t colours[4][3] = {{250, 10, 10}, {10, 240, 20}, {30, 20, 230}, {128, 128, 128}};
    auto pattern = [](int x, int y) { return (x / 8 + y / 4) % 4; };
    std::vector<uint8_t> rgb, rgba, grey;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* c = colours[pattern(x, y)];
            rgb.insert(rgb.end(), c, c + 3);
            rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
            grey.push_back(uint8_t(pattern(x, y) * 80));
        }
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool is_grey;
    } cases[] = {
        {"rgb.png", simple_png(64, 40, PNG_FORMAT_RGB, rgb), false},
        {"rgba.png", simple_png(64, 40, PNG_FORMAT_RGBA, rgba), false},
        {"grey.png", simple_png(64, 40, PNG_FORMAT_GRAY, grey), true},
        {"rgb.bmp", pictures::encode_bmp(64, 40, rgb, {}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_screen(0xAB);
        PicvuRun run = picvu({save(c.name, c.file)});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        int far = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                pc98::PaletteEntry got = screen->palette()[screen->vram()[y * 640 + x]];
                int k = pattern(x, y);
                int want[3] = {colours[k][0], colours[k][1], colours[k][2]};
                if (c.is_grey)
                    want[0] = want[1] = want[2] = k * 80;
                far += std::abs(got.red - want[0]) > 4 || std::abs(got.green - want[1]) > 4 ||
                       std::abs(got.blue - want[2]) > 4;
            }
        EXPECT_EQ(far, 0);
        EXPECT_NE(screen->vram()[0], screen->vram()[8]);  // two colours, two numbers
        EXPECT_EQ(screen->vram()[100], 0);                // the rest of the screen is cleared
    }
}

// Over a screen whose palette is known: entries 7 (0,0,0), 9 (250,0,0), 12 (0,0,250),
// 40 (20,0,0); every other entry white.
class DrawOver : public PicvuTest {
protected:
    // Replaces the plain fill of the base fixture, so no entry holds `marker` in these tests.
    void SetUp() override
    {
        // 251 does not divide 640, so the same column differs from row to row: (0, 0) is 0 and (0,
        // 1) is 640 % 251 = 138. A pixel restored from the wrong place would show.
        for (int i = 0; i < 640 * 480; ++i)
            screen->vram()[i] = uint8_t(i % 251);
        // White goes in first because the four special entries below overwrite part of it.
        for (int i = 0; i < 256; ++i)
            set_palette(i, 255, 255, 255);
        set_palette(7, 0, 0, 0);
        set_palette(9, 250, 0, 0);
        set_palette(12, 0, 0, 250);
        set_palette(40, 20, 0, 0);
        // The copies are taken once the screen is complete; anything changed after this point
        // would be blamed on picvu.
        before.assign(screen->vram(), screen->vram() + 640 * 480);
        std::memcpy(palette_before, screen->palette(), sizeof palette_before);
    }
    // Pixels of the first 4 rows and 8 columns as expected: `drawn` where not -1, else as before.
    void expect_over(const std::vector<int>& drawn)
    {
        // `drawn` must hold 32 values, row by row. The loop covers the whole screen, because
        // drawing with -t must not clear what lies around the picture.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                int want = x < 8 && y < 4 && drawn[y * 8 + x] >= 0 ? drawn[y * 8 + x] : before[y * 640 + x];
                // ASSERT ends this helper at the first wrong pixel and names its place, but the
                // calling test goes on after it.
                ASSERT_EQ(screen->vram()[y * 640 + x], want) << "at " << x << "," << y;
            }
        EXPECT_EQ(std::memcmp(palette_before, screen->palette(), sizeof palette_before), 0) << "the palette is kept";
    }
    // Every pixel of the screen as it was before picvu ran, in rows of 640.
    std::vector<uint8_t> before;
    pc98::PaletteEntry palette_before[256];
};

// 8 x 4 pixels: colour k of the picture at column x is (x / 2) % 4, one row per y; colour 3
// is transparent.
std::vector<uint8_t> sprite_numbers() { return numbers(8, 4, [](int x, int) { return (x / 2) % 4; }); }

// Nearest by hand: (10,0,0) is 100 from both 7 and 40: the lower, 7. (240,10,0): 9.
// (0,10,240): 12. Colour 3 is transparent.
std::vector<int> mapped_sprite()
{
    // Each of the four rows becomes 7 7 9 9 12 12 -1 -1, where -1 stands for a pixel that keeps
    // the screen's own number.
    std::vector<int> drawn;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            drawn.push_back(std::array<int, 4>{7, 9, 12, -1}[(x / 2) % 4]);
    return drawn;
}

TEST_F(DrawOver, IndexedPictureWithAnotherPaletteTakesTheNearestColours)
{
    pictures::IndexedPng png{8, 4, 8, sprite_numbers(), {{10, 0, 0}, {240, 10, 0}, {0, 10, 240}, {1, 2, 3}}, {255, 255, 255, 0}, false};
    PicvuRun run = picvu({"-t", "-p1", save("s.png", pictures::encode_png_indexed(png))});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    expect_over(mapped_sprite());
}

TEST_F(DrawOver, IndexedPictureWithTheScreensPaletteKeepsItsNumbers)
{
    // The entries used by opaque pixels (0, 1, 2) agree with the screen; the transparent
    // entry 3 may differ.
    pictures::IndexedPng png{8, 4, 2, sprite_numbers(), {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {9, 9, 9}}, {255, 255, 255, 0}, false};
    PicvuRun run = picvu({"-t", "-p3", save("s.png", pictures::encode_png_indexed(png))});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::vector<int> drawn;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            drawn.push_back(std::array<int, 4>{0, 1, 2, -1}[(x / 2) % 4]);
    expect_over(drawn);
}

TEST_F(DrawOver, GifTransparentIndexIsLeftAlone)
{
    pictures::GifPicture gif{8, 4, sprite_numbers(), {{10, 0, 0}, {240, 10, 0}, {0, 10, 240}, {1, 2, 3}}, 3, false};
    PicvuRun run = picvu({"-t", "-p1", save("s.gif", pictures::encode_gif(gif))});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    expect_over(mapped_sprite());
}

TEST_F(DrawOver, TrueColourAlphaZeroIsLeftAloneAndTheRestTakesTheNearestColours)
{
    // The transparent colour (90, 90, 90) is nearest to entry 40, which appears nowhere in the
    // expected sprite, so drawing it by mistake would be noticed.
    const uint8_t colours[4][4] = {{10, 0, 0, 255}, {240, 10, 0, 255}, {0, 10, 240, 128}, {90, 90, 90, 0}};
    std::vector<uint8_t> rgba;
    for (uint8_t k : sprite_numbers())
        rgba.insert(rgba.end(), colours[k], colours[k] + 4);
    PicvuRun run = picvu({"-t", save("s.png", simple_png(8, 4, PNG_FORMAT_RGBA, rgba))});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    expect_over(mapped_sprite());  // a partial alpha (128) counts as drawn
}

// The file has a 40-byte header and no masks, so the fourth byte of each pixel is taken as alpha
// even without a field that declares it.
TEST_F(DrawOver, Bmp32BitAlphaZeroIsLeftAlone)
{
    // Two pixels stored blue, green, red, alpha: (240,10,0) opaque, then a transparent one.
    PicvuRun run = picvu({"-t", save("s.bmp", bmp_bytes(2, 1, 32, 0, {}, {0, 10, 240, 255, 50, 50, 50, 0}))});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // 32 is the 8 x 4 area that expect_over looks at. Only its first pixel is drawn, with entry 9,
    // the nearest to (240, 10, 0); the second pixel of the picture stays at -1.
    std::vector<int> drawn(32, -1);
    drawn[0] = 9;
    expect_over(drawn);
}

TEST_F(PicvuTest, LargerPicturesAreClippedToTheScreenWithANote)
{
    auto pattern = [](int x, int y) { return (x + y * 3) % 256; };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"big.png", pictures::encode_png_indexed({700, 500, 8, numbers(700, 500, pattern), distinct_palette(256), {}, false})},
        // Bottom-up: the rows kept are the top ones, stored last.
        {"big.bmp", pictures::encode_bmp(700, 500, numbers(700, 500, pattern), distinct_palette(256))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_screen(0xAB);
        PicvuRun run = picvu({"-p4", save(c.name, c.file)});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_NE(run.stderr_text.find("700 x 500"), std::string::npos) << run.stderr_text;
        expect_alone(numbers(640, 480, pattern), 640, 480);
    }
}

// Transparent pixels of a true-colour or grey picture get colour number 255, which no opaque
// pixel shares (the black outline least of all), and entry 255 becomes magenta; with -t they
// are left out.
TEST_F(PicvuTest, TransparentPixelsOfTrueColourGetANumberOfTheirOwn)
{
    for (const auto& [name, file] : transparent_sprites()) {
        SCOPED_TRACE(name);
        std::string path = save(name, file);
        fill_screen(0xAB);
        PicvuRun alone = picvu({path});
        ASSERT_EQ(alone.exit_code, 0) << alone.stderr_text;
        // The numbers are the quantiser's choice, so they are read from the first row, at column 8
        // for the outline and column 9 for the fill, and the other pixels are held to them.
        uint8_t outline = screen->vram()[8], fill = screen->vram()[9];
        int wrong = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t number = screen->vram()[y * 640 + x];
                SpritePart part = sprite_part(x);
                wrong += part == SpritePart::transparent ? number != 255
                                                         : number != (part == SpritePart::outline ? outline : fill);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_NE(outline, fill);
        // Together with the check above, this shows that neither opaque part shares number 255
        // with the transparent pixels.
        EXPECT_LT(std::max(outline, fill), 255);
        pc98::PaletteEntry magenta = screen->palette()[255], black = screen->palette()[outline];
        EXPECT_TRUE(magenta.red == 255 && magenta.green == 0 && magenta.blue == 255);
        EXPECT_TRUE(black.red < 8 && black.green < 8 && black.blue < 8);

        // The first run loaded its own palette and cleared the screen. Both are undone here, so
        // that 0xAB again means a pixel nobody drew.
        fill_screen(0xAB);
        // The only pure black on the screen. `marker` is nearly black itself, (1, 2, 3) in red,
        // green and blue, at a squared distance of 14, so the outline must pick the exact match.
        set_palette(3, 0, 0, 0);
        PicvuRun over = picvu({"-t", path});
        ASSERT_EQ(over.exit_code, 0) << over.stderr_text;
        int drawn_wrongly = 0;
        // Comparing the two truth values counts both kinds of mistake: a transparent pixel that
        // was overwritten and an opaque one that was left alone.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                drawn_wrongly += (sprite_part(x) == SpritePart::transparent) != (screen->vram()[y * 640 + x] == 0xAB);
        EXPECT_EQ(drawn_wrongly, 0);
        EXPECT_EQ(screen->vram()[8], 3);  // the outline on the screen's black
    }
}

// BMPs with bit-field masks load as the others do: 16 bits 5-6-5 behind a 40-byte header.
TEST_F(PicvuTest, BitFieldBmpsLoad)
{
    // The three masks F800, 07E0 and 001F stand where a palette would. The four pixels are each
    // mask alone and then all bits set: red, green, blue and white.
    std::vector<uint8_t> file = bmp_bytes(4, 1, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
                                          {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF});
    PicvuRun run = picvu({save("565.bmp", file)});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const int want[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int x = 0; x < 4; ++x) {
        pc98::PaletteEntry got = screen->palette()[screen->vram()[x]];
        // Full channels have to be scaled up to 255. Merely shifting the 5-bit value 31 left by 3
        // gives 248, which is 7 away and fails the tolerance.
        EXPECT_TRUE(std::abs(got.red - want[x][0]) <= 4 && std::abs(got.green - want[x][1]) <= 4 &&
                    std::abs(got.blue - want[x][2]) <= 4)
            << x;
    }
}

// A PNG whose pixel data is complete but whose IEND chunk is gone is drawn, with a note.
TEST_F(PicvuTest, PngWithoutItsEndIsDrawnWithANote)
{
    std::vector<uint8_t> png = pictures::encode_png_indexed({20, 20, 8, numbers(20, 20, [](int x, int y) { return x + y; }), distinct_palette(40), {}, false});
    ASSERT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
    png.resize(png.size() - 12);
    PicvuRun run = picvu({save("cut.png", png)});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.stderr_text.find("without its IEND chunk"), std::string::npos) << run.stderr_text;
    expect_alone(numbers(20, 20, [](int x, int y) { return x + y; }), 20, 20);
}

TEST_F(PicvuTest, UnreadablePicturesLeaveTheScreenUntouched)
{
    std::vector<uint8_t> png = pictures::encode_png_indexed({20, 20, 8, numbers(20, 20, [](int x, int) { return x; }), distinct_palette(20), {}, false});
    std::vector<uint8_t> gif = pictures::encode_gif({20, 20, numbers(20, 20, [](int x, int) { return x % 4; }), distinct_palette(4), -1, false});
    // What stands at the picture's name when `file` is empty.
    enum class Made { nothing, folder, fifo, huge };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
        Made made = Made::nothing;
    } cases[] = {
        {"missing.png", {}, "no such file"},
        {"folder.png", {}, "is a folder", Made::folder},
        {"fifo.png", {}, "not a file", Made::fifo},  // opening and reading a FIFO without a writer would wait
        {"huge.png", {}, "at most", Made::huge},     // refused by its size, before it is read
        {"nodir/a.png", {}, "no such folder"},
        {"text.png", {'h', 'e', 'l', 'l', 'o'}, "not a PNG, GIF, BMP, MAG, MAKI01, Pi or PIC"},
        {"cut.png", std::vector<uint8_t>(png.begin(), png.begin() + 60), "PNG"},
        {"cut.gif", std::vector<uint8_t>(gif.begin(), gif.end() - 12), "GIF"},
        {"jpeg.bmp", bmp_bytes(2, 2, 24, 4, {}, {0, 0, 0, 0}),
         "compression 4 (JPEG inside) is not read (only uncompressed, RLE8, RLE4 and bit fields); save it again as"},
        {"rle4-8bit.bmp", bmp_bytes(2, 2, 8, 2, {0, 0, 0, 0}, {2, 0, 0, 1}), "RLE4) with 8 bits per pixel"},
        {"2bit.bmp", bmp_bytes(2, 1, 2, 0, {}, {0, 0, 0, 0}), "bits"},
        {"24bit-fields.bmp", bmp_bytes(1, 1, 24, 3, {}, {0, 0, 0, 0}), "bit fields with 24 bits"},
        {"cut.bmp", bmp_bytes(4, 4, 8, 0, {0, 0, 0, 0}, {0, 0, 0, 0}), "past the end"},
        {"", {}, "no picture name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 640 * 480; ++i)
            screen->vram()[i] = uint8_t(i * 7);
        std::vector<uint8_t> before(screen->vram(), screen->vram() + pc98::ScreenFile::vram_size);
        std::string path = c.file.empty() ? folder.file(c.name) : save(c.name, c.file);
        switch (c.made) {
        case Made::nothing:
            break;
        case Made::folder:
            std::filesystem::create_directory(path);
            break;
        case Made::fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        case Made::huge:
            save(c.name, png);
            std::filesystem::resize_file(path, (64u << 20) + 1);  // sparse: nothing is written
            break;
        }
        PicvuRun run = picvu({"-t", "-p5", std::string(c.name).empty() ? "" : path});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.stderr_text.find(c.message), std::string::npos) << run.stderr_text;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), screen->vram()));
        for (int i = 0; i < 256; ++i)
            EXPECT_TRUE(screen->palette()[i].red == marker.red && screen->palette()[i].blue == marker.blue);
    }
}

TEST_F(PicvuTest, CommandLine)
{
    struct Bad {
        std::vector<std::string> arguments;
        const char* problem;
    };
    // No a.png or b.png is created here, yet the expected messages speak of the arguments, so
    // these are checked before a picture is opened. A bare -p does not take the next argument as
    // its position.
    for (const Bad& bad : {Bad{{"-x", "a.png"}, "unknown option -x"},
                           Bad{{"-p16", "a.png"}, "-p16: the position must be 0 to 15"},
                           Bad{{"-p", "a.png"}, "-p: the position must be 0 to 15"},
                           Bad{{"a.png", "b.png"}, "unexpected argument b.png"},
                           Bad{{"-t"}, "no PICTURE given"},
                           Bad{{}, "no PICTURE given"}}) {
        PicvuRun run = picvu(bad.arguments);
        EXPECT_EQ(run.exit_code, 1) << bad.problem;
        // The whole of standard error is compared, so a second message or a missing hint at --help
        // fails as well.
        EXPECT_EQ(run.stderr_text, std::string("picvu: ") + bad.problem + " (see picvu --help)\n");
    }
    // One check after the loop is enough, since nothing refills the screen between the runs.
    EXPECT_TRUE(std::all_of(screen->vram(), screen->vram() + 640 * 480, [](uint8_t v) { return v == 0xAB; }));
}

} // namespace
