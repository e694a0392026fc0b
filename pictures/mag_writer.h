// Writing MAG pictures (MAKI02) for PC-98 paint programs: a rectangle of colour numbers at its
// screen position, 16 colours (numbers below 16) or 256, with its palette, user name and comment.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

struct MagPicture {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // the rectangle on the screen, inclusive
    std::vector<uint8_t> numbers;             // (x2 - x1 + 1) x (y2 - y1 + 1), line after line
    bool colours_256 = false;                 // else every number is below 16
    // Red, green, blue of each entry; 16 colours keep the nearest 4-bit level (n x 17).
    std::array<std::array<uint8_t, 3>, 256> palette{};
    std::string user, comment;                // Shift-JIS; the user name keeps 18 bytes
};

std::vector<uint8_t> encode_mag(const MagPicture& picture);

} // namespace pictures
