// PIC files of colour numbers, for benchmarks: an X68000 picture of 4 or 8 bits, a change
// point wherever a dot's colour differs from the dot before it, and no chains.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture.h"

namespace pictures {

// `numbers`: width x height, each below palette.size() (16 or 256). `comment`: Shift-JIS.
std::vector<uint8_t> encode_pic(int width, int height, const std::vector<uint8_t>& numbers,
                                const std::vector<Rgb>& palette, const std::string& comment);

} // namespace pictures
