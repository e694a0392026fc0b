// What the hand-made PIC and MAKI01 pictures of tests/pictures/pic_maki draw, worked out by
// hand in that folder's README.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace pictures_test {

inline const std::string pic_maki_folder = PIC_MAKI_DIR;

struct Colour {
    int red, green, blue;
    friend bool operator==(Colour, Colour) = default;
};

// Levels of n bits as 8 bits, the bits repeated (5 bits v: v << 3 | v >> 2).
inline int three(int v) { return (v << 5 | v << 2 | v >> 1) & 0xFF; }
inline int five(int v) { return (v << 3 | v >> 2) & 0xFF; }
inline int six(int v) { return (v << 2 | v >> 4) & 0xFF; }

// X68000 palette entry i of the 4-bit pictures: G 2i, R 31 - i, B 3i mod 32, intensity i & 1,
// the intensity the low bit of each 6-bit level.
inline Colour x68k_entry(int i)
{
    int intensity = i & 1;
    return {six((31 - i) << 1 | intensity), six((2 * i) << 1 | intensity), six((3 * i % 32) << 1 | intensity)};
}

// An indexed PIC: rows of colour numbers drawn from (x, y), the palette entries 0 to entries - 1.
struct IndexedPic {
    const char* file;
    int x, y;
    std::vector<std::vector<int>> rows;
    int entries;
    std::function<Colour(int)> palette;
    bool placed;  // the dots outside the picture are transparent
};

inline const IndexedPic indexed_pics[] = {
    {"pic_x68k_4bit.pic", 0, 0, {{3, 3, 3, 3, 7, 7}, {3, 3, 7, 2, 2, 2}, {2, 7, 3, 3, 2, 9}}, 16, x68k_entry, false},
    {"pic_mm_place.pic", 5, 3, {{5, 5, 12}, {1, 1, 12}}, 16, x68k_entry, true},
    {"pic_generic_8bit_placed.pic", 5, 3, {{200, 200, 17, 17}, {0, 0, 255, 17}}, 256,
     [](int i) { return Colour{three(i >> 2 & 7), three(i >> 5 & 7), three(i & 3)}; }, true},
};

// A true-colour PIC of one line: its dots' colours.
struct DeepPic {
    const char* file;
    std::vector<Colour> dots;
};

inline const DeepPic deep_pics[] = {
    {"pic_x68k_16bit.pic", {{4, 255, 134}, {81, 0, 251}, {4, 255, 134}}},
    {"pic_va_8bit.pic", {{0, 255, 255}, {182, 73, 85}, {0, 255, 255}}},
    {"pic_va_12bit.pic", {{17, 255, 136}, {204, 51, 0}, {17, 255, 136}}},
    {"pic_va_16bit.pic", {{0, 255, 255}, {140, 130, 33}, {0, 255, 255}}},
    {"pic_towns_15bit.pic", {{16, 8, 24}, {247, 255, 239}, {16, 8, 24}}},
    {"pic_mac_15bit.pic", {{255, 0, 0}, {0, 132, 66}, {255, 0, 0}}},
    {"pic_generic_24bit.pic", {{0x34, 0x12, 0x56}, {0x01, 0xFE, 0x80}, {0x34, 0x12, 0x56}}},
};

// pic_x68k_15bit_cache.pic, 133 x 2: colour n is G n mod 32, R n / 32, B 31 - n mod 32.
inline Colour cache_colour(int n) { return {five(n / 32), five(n % 32), five(31 - n % 32)}; }
inline std::vector<Colour> cache_picture_dots()
{
    std::vector<Colour> dots;
    for (int n = 0; n < 128; ++n)
        dots.push_back(cache_colour(n));
    for (int n : {0, 128, 128, 0, 127})
        dots.push_back(cache_colour(n));
    dots.insert(dots.end(), 133, cache_colour(0));  // line 1: the chain of dot 0, then its run
    return dots;
}

// The MAKI01 palette: entry i at level (R 15 - i, G i, B 3i mod 16) x 17.
inline Colour maki_entry(int i) { return {(15 - i) * 17, i * 17, (3 * i % 16) * 17}; }

// The 640 x 400 dots of maki01a.mki (xor_lines 2) or maki01b.mki (xor_lines 4).
inline std::vector<int> maki_dots(int xor_lines)
{
    std::vector<int> bytes(320 * 400, 0);
    auto set = [&](int y, int byte, int value) {
        for (int line = y; line < 400; line += xor_lines)
            bytes[line * 320 + byte] = value;
    };
    set(0, 0, 0x12);   // pixel data A: line 0 byte 0, carried down by the XOR
    set(1, 7, 0x9A);   // line 1 byte 7
    set(2, 7, 0x56);   // line 2 byte 7
    set(4, 1, 0x34);   // line 4 byte 1
    set(200, 0, 0x13 ^ 0x12);  // pixel data B: line 200 byte 0, XORed with the line above
    set(399, 319, 0xEF);       // line 399 byte 319
    std::vector<int> dots;
    for (int v : bytes)
        dots.insert(dots.end(), {v >> 4, v & 15});
    return dots;
}

} // namespace pictures_test
