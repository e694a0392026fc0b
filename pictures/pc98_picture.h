// What the PC-98's own picture formats (MAG and Pi) share on their way to the screen: the 4-bit
// palette levels of 16-colour pictures, the 200-line screens whose lines are shown twice, and a
// picture drawn at a position of its own.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pictures/picture.h"

namespace pictures {

// Largest picture a MAG, MAKI01 or Pi file may give (dots): more is refused, not allocated.
constexpr uint64_t largest_pc98_picture = uint64_t(1) << 24;

// The 8-bit value of a stored 16-colour palette byte: its high nibble is the level n, and the
// palette takes n x 17 whatever the low nibble holds.
constexpr uint8_t level_of_16_colour_byte(uint8_t stored) { return uint8_t((stored >> 4) * 0x11); }

// Colour numbers of a width x height picture, one byte a dot, line after line.
struct DecodedDots {
    int width = 0, height = 0;
    std::vector<uint8_t> numbers;
};

// The picture as picvu draws it: the dots at screen position (x, y), every line twice (and y
// doubled) when `double_lines`, clipped to the screen. The Picture covers the screen from the
// top left to the picture's far corner; dots outside the picture are colour 0 and transparent,
// and so is colour 0 inside it (drawn without -t, left alone with -t).
Picture place_on_screen(const DecodedDots& dots, int x, int y, bool double_lines, std::vector<Rgb> palette,
                        std::string text);

// What the body of a MAG, MAKI01 or Pi file gives: the dots, the palette and how place_on_screen
// shows them.
struct PictureBody {
    DecodedDots dots;
    std::vector<Rgb> palette;
    int x = 0, y = 0;
    bool double_lines = false;
};

// The way through every MAG, MAKI01 and Pi file: the header, whose text the result keeps even when the
// body is refused, then the body, placed on the screen. Each step gives an error or "".
template <class Header>
DecodeResult decode_pc98_picture(std::span<const uint8_t> bytes,
                                 std::string (*read_header)(std::span<const uint8_t>, Header&, std::string& text),
                                 std::string (*read_body)(std::span<const uint8_t>, const Header&, PictureBody&))
{
    DecodeResult result;
    Header header;
    std::string text;
    result.error = read_header(bytes, header, text);
    result.picture.text = text;
    if (!result)
        return result;
    PictureBody body;
    result.error = read_body(bytes, header, body);
    if (!result)
        return result;
    result.picture = place_on_screen(body.dots, body.x, body.y, body.double_lines, std::move(body.palette),
                                     std::move(text));
    return result;
}

// The file's Shift-JIS texts, labelled for picvu's notes: `label "text"` for each non-empty one.
std::string labelled_texts(std::span<const std::pair<const char*, std::string>> texts);
// A fixed-size text field (a user name) without the blanks and zero bytes that pad it.
std::string trimmed(std::span<const uint8_t> text);

} // namespace pictures
